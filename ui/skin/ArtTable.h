#pragma once

#include <array>
#include <span>

// Every picture of the skin, addressed by its resource number (":/skin/<number>.png"),
// with the size the windows take their own sizes from, and the control layouts the
// window backgrounds are drawn for. Plain C++: the art generator and the windows
// both read it.
namespace korvo {

// The four skinned windows, each with one background per colour scheme.
enum class SkinWindow { Main, RecordedDrawer, ScheduleDrawer, TimeShiftPanel, EqualizerPanel };

inline constexpr int kColorSchemeCount = 6; // Blue, Red, Silver, Black, Pink, Turquois

// Every picture by name; the value is its number in the resource. The table
// below is written in these names, so a name without a picture, or two
// pictures with one number, fail to compile. New pictures take numbers from
// 400 up.
enum class Art : int {
    None = 0, // "no picture" where a control takes an optional one

    // Backgrounds: one per window and colour scheme.
    MainBlue = 130,
    MainRed = 293,
    MainSilver = 294,
    MainBlack = 292,
    MainPink = 311,
    MainTurquois = 312,
    RecordedDrawerBlue = 145,
    RecordedDrawerRed = 302,
    RecordedDrawerSilver = 303,
    RecordedDrawerBlack = 301,
    RecordedDrawerPink = 317,
    RecordedDrawerTurquois = 318,
    ScheduleDrawerBlue = 131,
    ScheduleDrawerRed = 299,
    ScheduleDrawerSilver = 300,
    ScheduleDrawerBlack = 298,
    ScheduleDrawerPink = 315,
    ScheduleDrawerTurquois = 316,
    TimeShiftPanelBlue = 151,
    TimeShiftPanelRed = 295,
    TimeShiftPanelSilver = 297,
    TimeShiftPanelBlack = 296,
    TimeShiftPanelPink = 313,
    TimeShiftPanelTurquois = 314,

    // The round command buttons.
    RoundButton = 250,
    RoundButtonPressed = 249,
    RoundButtonDisabled = 308,
    RoundButtonMask = 248,
    RecordPressed = 290,
    RoundButtonLarge = 212,
    RoundButtonPressedLarge = 211,
    RoundButtonDisabledLarge = 307,
    RoundButtonMaskLarge = 210,
    RecordPressedLarge = 291,

    // The window buttons (one size; they grow with the window).
    Minimise = 287,
    MinimisePressed = 288,
    MinimiseMask = 289,
    Close = 198,
    ClosePressed = 197,
    CloseMask = 199,

    // The ends of the volume slider.
    Speaker = 279,
    SpeakerMask = 280,
    SpeakerLarge = 242,
    SpeakerMaskLarge = 305,
    Mute = 282,
    MutePressed = 283,
    MuteMask = 281,
    MuteLarge = 243,
    MutePressedLarge = 244,
    MuteMaskLarge = 306,

    // Slider thumbs: the tuning needle and the knurled knob.
    Needle = 245,
    NeedlePressed = 247,
    NeedleMask = 246,
    NeedleLarge = 207,
    NeedlePressedLarge = 209,
    NeedleMaskLarge = 208,
    Knob = 266,
    KnobPressed = 268,
    KnobMask = 267,
    KnobLarge = 229,
    KnobPressedLarge = 231,
    KnobMaskLarge = 230,

    // The dial scales.
    FmScale = 220,
    AmScale = 174,
    FmScaleLarge = 206,
    AmScaleLarge = 204,

    // The big transport domes.
    TransportMask = 166,
    Pause = 261,
    PausePressed = 260,
    Play = 263,
    PlayPressed = 262,
    Stop = 270,
    StopPressed = 269,
    TransportMaskLarge = 205,
    PauseLarge = 224,
    PausePressedLarge = 223,
    PlayLarge = 226,
    PlayPressedLarge = 225,
    StopLarge = 233,
    StopPressedLarge = 232,

    // The small transport domes.
    SmallTransportMask = 253,
    Start = 272,
    StartPressed = 271,
    End = 274,
    EndPressed = 273,
    FastForward = 276,
    FastForwardPressed = 275,
    Rewind = 278,
    RewindPressed = 277,
    SmallTransportMaskLarge = 215,
    StartLarge = 235,
    StartPressedLarge = 234,
    EndLarge = 237,
    EndPressedLarge = 236,
    FastForwardLarge = 239,
    FastForwardPressedLarge = 238,
    RewindLarge = 241,
    RewindPressedLarge = 240,

    AboutPicture = 310,

    // The equaliser panel's backgrounds.
    EqualizerPanelBlue = 400,
    EqualizerPanelRed = 401,
    EqualizerPanelSilver = 402,
    EqualizerPanelBlack = 403,
    EqualizerPanelPink = 404,
    EqualizerPanelTurquois = 405,
    // The fader cap of its vertical sliders.
    Fader = 406,
    FaderPressed = 407,
    FaderMask = 408,
    FaderLarge = 409,
    FaderPressedLarge = 410,
    FaderMaskLarge = 411,
};

// The resource number of a picture.
constexpr int ArtNumber(Art art)
{
    return static_cast<int>(art);
}

// The normal or the large look's picture.
constexpr Art ForLook(bool large, Art normal, Art largeArt)
{
    return large ? largeArt : normal;
}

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
    Fader,          // the flat cap of the equaliser's vertical sliders
    Needle,         // the tuning needle
    FmScale,
    AmScale,
    About,
};

// The sign a button picture carries.
enum class ArtGlyph { None, Record, Pause, Play, Stop, Start, End, Rewind, FastForward };

enum class ArtLook { Normal, Large, Both };

struct ArtEntry {
    int number; // ArtNumber of its name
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
// The six backgrounds of `window`, by scheme.
std::array<int, kColorSchemeCount> GetBackgroundNumbers(SkinWindow window);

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
    Fader,        // a vertical slider with the fader cap, its 0 dB mark halfway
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
