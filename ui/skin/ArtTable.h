#pragma once

#include <span>

// Every picture of the skin, addressed by its resource number (":/skin/<number>.png"),
// with the size the windows take their own sizes from, and the control layouts the
// window backgrounds are drawn for. Plain C++: the art generator and the windows
// both read it.
namespace korvo {

// The four skinned windows, each with one background per colour scheme.
enum class SkinWindow { Main, RecordedDrawer, ScheduleDrawer, TimeShiftPanel };

inline constexpr int kColorSchemeCount = 6; // Blue, Red, Silver, Black, Pink, Turquois

// What a picture is to the control that loads it.
enum class ArtKind {
    Background,      // a window's whole face, stretched to the window
    Picture,         // a button's normal picture
    PressedPicture,  // a button's pressed (or latched) picture
    DisabledPicture, // a button's disabled picture
    Mask,            // 1-bit: white where the control's pixels are
    Thumb,           // a slider thumb
    PressedThumb,    // the thumb while it is held
    DialScale,       // black marks on white, multiplied onto the dial
    AboutPicture,    // the picture of the about box
};

// The object drawn; states and looks of one object share its shape.
enum class ArtShape {
    Faceplate,
    RoundButton,    // the circular command buttons
    Speaker,        // the loud end of the volume slider
    Mute,           // the quiet end of the volume slider
    Minimise,       // "--"
    Close,          // "X"
    Transport,      // the big transport dome (pause, play, stop)
    SmallTransport, // the small transport dome (start, end, rewind, fast forward)
    RoundThumb,     // the knurled knob of the volume and time-shift sliders
    Needle,         // the tuning needle
    FmScale,
    AmScale,
    About,
};

// The sign a button picture carries.
enum class ArtGlyph { None, Record, Pause, Play, Stop, Start, End, Rewind, FastForward };

enum class ArtLook { Normal, Large, Both };

struct ArtEntry {
    int number;
    int width;
    int height;
    ArtKind kind;
    ArtShape shape;
    ArtGlyph glyph;
    ArtLook look;
    SkinWindow window; // backgrounds only
    int scheme;        // backgrounds only: 0-5; -1 for everything else

    bool IsMask() const { return kind == ArtKind::Mask; }
    bool IsBackground() const { return kind == ArtKind::Background; }
};

// The whole table, in number order.
std::span<const ArtEntry> GetArtTable();

// The entry of `number`, or nullptr when the skin has no such picture.
const ArtEntry* FindArt(int number);

// The background of `window` in colour scheme `scheme` (0-5); 0 for any other scheme,
// which callers take as "keep the background that is loaded".
int GetBackgroundNumber(SkinWindow window, int scheme);

// The size of a window's background in pixels (the window's size in the normal look).
struct ArtSize {
    int width;
    int height;
};
ArtSize GetBackgroundSize(SkinWindow window);

// What stands at a place of a window; the backgrounds draw the recess, dial or well
// each kind of control sits in.
enum class ArtPlaceKind {
    RoundButton,    // 12 x 12 circular button (18 x 18 large)
    Transport,      // 34 x 34 transport dome (51 x 51 large)
    SmallTransport, // 22 x 22 transport dome (33 x 33 large)
    Speaker,
    Mute,
    WindowButton, // minimise or close, top right
    TuningSlider, // the needle's slider over the dial scale
    Slider,       // a slider with the round thumb
    DialScale,
    DialLabel, // a label on the dial (frequency, band, mute, REC, status line)
    List,      // a list view, on a recessed dial-blue well
    Combo,
    Caption, // a caption label drawn by its control, transparent on the faceplate
};

// A control of a window's dialog template, in dialog units of the template font
// "MS Sans Serif" 8 (6 x 13 pixel base units).
struct ArtPlace {
    int control;
    ArtPlaceKind kind;
    int x;
    int y;
    int width;
    int height;
};

// The controls each window's background is drawn for. The schedule drawer's template
// mirrors the recorded drawer's: same list, tabs and close button, with its Add, Edit
// and Remove buttons stacked at the right.
std::span<const ArtPlace> GetArtLayout(SkinWindow window);

} // namespace korvo
