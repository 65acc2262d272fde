/*
 * Builds, at compile time, one number-sorted table describing the skin's pictures, and holds the
 * control rectangles for the five skinned windows. Backgrounds come from three parallel arrays
 * indexed by window, the remaining pictures from kTable; MakeFullTable merges and sorts them, and
 * a static assertion rejects duplicate numbers. FindArt then relies on that order for a binary
 * search, while the background lookups go straight to the parallel arrays. Nothing here loads or
 * draws a picture: callers receive numbers, sizes, descriptions and places. The data is constant,
 * so returned pointers and spans stay valid for the whole run.
 */
#include "ui/skin/ArtTable.h"

#include <algorithm>
#include <array>

namespace korvo {
namespace {

using K = ArtKind;
using S = ArtShape;
using G = ArtGlyph;
using L = ArtLook;
using W = SkinWindow;
using A = korvo::Art;

// Backgrounds are marked L::Both, so a single entry serves the normal and the large look. The
// initialiser is positional here and in Entry: it must follow ArtEntry's field order, and swapping
// two neighbouring ints such as width and height would still compile.
constexpr ArtEntry Background(int number, W window, int scheme, int width, int height)
{
    return {number, width, height, K::Background, S::Faceplate, G::None, L::Both, window, scheme};
}

// Sizes are given outright for each look because no single factor links them: a transport button
// grows from 34 to 51, but a knob stays 11 by 12.
constexpr ArtEntry Entry(A art, int width, int height, K kind, S shape, L look, G glyph = G::None)
{
    // W::Main and -1 are the same for everything built here, so window and scheme tell only
    // backgrounds apart. Even the fader pictures carry W::Main, although the Fader places are in
    // the equaliser layout.
    return {ArtNumber(art), width, height, kind, shape, glyph, look, W::Main, -1};
}

// Sorted by number (checked below), so FindArt can search it.
constexpr std::array kTable = {
    Entry(A::TransportMask, 34, 34, K::Mask, S::Transport, L::Normal),
    Entry(A::AmScale, 234, 18, K::DialScale, S::AmScale, L::Normal),
    Entry(A::ClosePressed, 14, 14, K::PressedPicture, S::Close, L::Both),
    Entry(A::Close, 14, 14, K::Picture, S::Close, L::Both),
    Entry(A::CloseMask, 14, 14, K::Mask, S::Close, L::Both),
    Entry(A::AmScaleLarge, 351, 26, K::DialScale, S::AmScale, L::Large),
    Entry(A::TransportMaskLarge, 51, 51, K::Mask, S::Transport, L::Large),
    Entry(A::FmScaleLarge, 351, 27, K::DialScale, S::FmScale, L::Large),
    Entry(A::NeedleLarge, 7, 12, K::Thumb, S::Needle, L::Large),
    Entry(A::NeedleMaskLarge, 7, 12, K::Mask, S::Needle, L::Large),
    Entry(A::NeedlePressedLarge, 7, 12, K::PressedThumb, S::Needle, L::Large),
    Entry(A::RoundButtonMaskLarge, 18, 18, K::Mask, S::RoundButton, L::Large),
    Entry(A::RoundButtonPressedLarge, 18, 18, K::PressedPicture, S::RoundButton, L::Large),
    Entry(A::RoundButtonLarge, 18, 18, K::Picture, S::RoundButton, L::Large),
    Entry(A::SmallTransportMaskLarge, 33, 33, K::Mask, S::SmallTransport, L::Large),
    Entry(A::FmScale, 234, 18, K::DialScale, S::FmScale, L::Normal),
    Entry(A::PausePressedLarge, 51, 51, K::PressedPicture, S::Transport, L::Large, G::Pause),
    Entry(A::PauseLarge, 51, 51, K::Picture, S::Transport, L::Large, G::Pause),
    Entry(A::PlayPressedLarge, 51, 51, K::PressedPicture, S::Transport, L::Large, G::Play),
    Entry(A::PlayLarge, 51, 51, K::Picture, S::Transport, L::Large, G::Play),
    Entry(A::KnobLarge, 11, 12, K::Thumb, S::RoundThumb, L::Large),
    Entry(A::KnobMaskLarge, 11, 12, K::Mask, S::RoundThumb, L::Large),
    Entry(A::KnobPressedLarge, 11, 12, K::PressedThumb, S::RoundThumb, L::Large),
    Entry(A::StopPressedLarge, 51, 51, K::PressedPicture, S::Transport, L::Large, G::Stop),
    Entry(A::StopLarge, 51, 51, K::Picture, S::Transport, L::Large, G::Stop),
    Entry(A::StartPressedLarge, 33, 33, K::PressedPicture, S::SmallTransport, L::Large, G::Start),
    Entry(A::StartLarge, 33, 33, K::Picture, S::SmallTransport, L::Large, G::Start),
    Entry(A::EndPressedLarge, 33, 33, K::PressedPicture, S::SmallTransport, L::Large, G::End),
    Entry(A::EndLarge, 33, 33, K::Picture, S::SmallTransport, L::Large, G::End),
    Entry(A::FastForwardPressedLarge, 33, 33, K::PressedPicture, S::SmallTransport, L::Large, G::FastForward),
    Entry(A::FastForwardLarge, 33, 33, K::Picture, S::SmallTransport, L::Large, G::FastForward),
    Entry(A::RewindPressedLarge, 33, 33, K::PressedPicture, S::SmallTransport, L::Large, G::Rewind),
    Entry(A::RewindLarge, 33, 33, K::Picture, S::SmallTransport, L::Large, G::Rewind),
    Entry(A::SpeakerLarge, 20, 17, K::Picture, S::Speaker, L::Large),
    Entry(A::MuteLarge, 9, 13, K::Picture, S::Mute, L::Large),
    Entry(A::MutePressedLarge, 9, 13, K::PressedPicture, S::Mute, L::Large),
    Entry(A::Needle, 7, 12, K::Thumb, S::Needle, L::Normal),
    Entry(A::NeedleMask, 7, 12, K::Mask, S::Needle, L::Normal),
    Entry(A::NeedlePressed, 7, 12, K::PressedThumb, S::Needle, L::Normal),
    Entry(A::RoundButtonMask, 12, 12, K::Mask, S::RoundButton, L::Normal),
    Entry(A::RoundButtonPressed, 12, 12, K::PressedPicture, S::RoundButton, L::Normal),
    Entry(A::RoundButton, 12, 12, K::Picture, S::RoundButton, L::Normal),
    Entry(A::SmallTransportMask, 22, 22, K::Mask, S::SmallTransport, L::Normal),
    Entry(A::PausePressed, 34, 34, K::PressedPicture, S::Transport, L::Normal, G::Pause),
    Entry(A::Pause, 34, 34, K::Picture, S::Transport, L::Normal, G::Pause),
    Entry(A::PlayPressed, 34, 34, K::PressedPicture, S::Transport, L::Normal, G::Play),
    Entry(A::Play, 34, 34, K::Picture, S::Transport, L::Normal, G::Play),
    Entry(A::Knob, 11, 12, K::Thumb, S::RoundThumb, L::Normal),
    Entry(A::KnobMask, 11, 12, K::Mask, S::RoundThumb, L::Normal),
    Entry(A::KnobPressed, 11, 12, K::PressedThumb, S::RoundThumb, L::Normal),
    Entry(A::StopPressed, 34, 34, K::PressedPicture, S::Transport, L::Normal, G::Stop),
    Entry(A::Stop, 34, 34, K::Picture, S::Transport, L::Normal, G::Stop),
    Entry(A::StartPressed, 22, 22, K::PressedPicture, S::SmallTransport, L::Normal, G::Start),
    Entry(A::Start, 22, 22, K::Picture, S::SmallTransport, L::Normal, G::Start),
    Entry(A::EndPressed, 22, 22, K::PressedPicture, S::SmallTransport, L::Normal, G::End),
    Entry(A::End, 22, 22, K::Picture, S::SmallTransport, L::Normal, G::End),
    Entry(A::FastForwardPressed, 22, 22, K::PressedPicture, S::SmallTransport, L::Normal, G::FastForward),
    Entry(A::FastForward, 22, 22, K::Picture, S::SmallTransport, L::Normal, G::FastForward),
    Entry(A::RewindPressed, 22, 22, K::PressedPicture, S::SmallTransport, L::Normal, G::Rewind),
    Entry(A::Rewind, 22, 22, K::Picture, S::SmallTransport, L::Normal, G::Rewind),
    Entry(A::Speaker, 20, 17, K::Picture, S::Speaker, L::Normal),
    Entry(A::SpeakerMask, 20, 17, K::Mask, S::Speaker, L::Normal),
    Entry(A::MuteMask, 9, 13, K::Mask, S::Mute, L::Normal),
    Entry(A::Mute, 9, 13, K::Picture, S::Mute, L::Normal),
    Entry(A::MutePressed, 9, 13, K::PressedPicture, S::Mute, L::Normal),
    Entry(A::Minimise, 14, 14, K::Picture, S::Minimise, L::Both),
    Entry(A::MinimisePressed, 14, 14, K::PressedPicture, S::Minimise, L::Both),
    Entry(A::MinimiseMask, 14, 14, K::Mask, S::Minimise, L::Both),
    Entry(A::RecordPressed, 12, 12, K::PressedPicture, S::RoundButton, L::Normal, G::Record),
    Entry(A::RecordPressedLarge, 18, 18, K::PressedPicture, S::RoundButton, L::Large, G::Record),
    Entry(A::SpeakerMaskLarge, 20, 17, K::Mask, S::Speaker, L::Large),
    Entry(A::MuteMaskLarge, 9, 13, K::Mask, S::Mute, L::Large),
    Entry(A::RoundButtonDisabledLarge, 18, 18, K::DisabledPicture, S::RoundButton, L::Large),
    Entry(A::RoundButtonDisabled, 12, 12, K::DisabledPicture, S::RoundButton, L::Normal),
    Entry(A::AboutPicture, 90, 81, K::AboutPicture, S::About, L::Both),
    Entry(A::Fader, 15, 8, K::Thumb, S::Fader, L::Normal),
    Entry(A::FaderPressed, 15, 8, K::PressedThumb, S::Fader, L::Normal),
    Entry(A::FaderMask, 15, 8, K::Mask, S::Fader, L::Normal),
    Entry(A::FaderLarge, 22, 12, K::Thumb, S::Fader, L::Large),
    Entry(A::FaderPressedLarge, 22, 12, K::PressedThumb, S::Fader, L::Large),
    Entry(A::FaderMaskLarge, 22, 12, K::Mask, S::Fader, L::Large),
};

// Backgrounds by window and scheme (Blue, Red, Silver, Black, Pink, Turquois).
constexpr std::array<std::array<A, kColorSchemeCount>, 5> kBackgrounds = {{
    {A::MainBlue, A::MainRed, A::MainSilver, A::MainBlack, A::MainPink, A::MainTurquois},
    {A::RecordedDrawerBlue, A::RecordedDrawerRed, A::RecordedDrawerSilver, A::RecordedDrawerBlack,
     A::RecordedDrawerPink, A::RecordedDrawerTurquois},
    {A::ScheduleDrawerBlue, A::ScheduleDrawerRed, A::ScheduleDrawerSilver, A::ScheduleDrawerBlack,
     A::ScheduleDrawerPink, A::ScheduleDrawerTurquois},
    {A::TimeShiftPanelBlue, A::TimeShiftPanelRed, A::TimeShiftPanelSilver, A::TimeShiftPanelBlack,
     A::TimeShiftPanelPink, A::TimeShiftPanelTurquois},
    {A::EqualizerPanelBlue, A::EqualizerPanelRed, A::EqualizerPanelSilver, A::EqualizerPanelBlack,
     A::EqualizerPanelPink, A::EqualizerPanelTurquois},
}};

// One size per window covers its six schemes, so a background picture added for a new scheme must
// have the same dimensions as the others in its row.
constexpr std::array<ArtSize, 5> kBackgroundSizes = {
    {{370, 226}, {554, 282}, {554, 282}, {340, 110}, {340, 140}}};

// Row w of kBackgrounds, kBackgroundSizes and this array must describe the same window, and
// WindowIndex uses the SkinWindow value as that row. Reordering one of them alone still compiles
// but pairs a picture with the wrong window or size.
constexpr std::array<W, 5> kWindows = {W::Main, W::RecordedDrawer, W::ScheduleDrawer, W::TimeShiftPanel,
                                       W::EqualizerPanel};

// Five windows times six schemes gives 30 slots, added to kTable's size when the merged table is
// declared.
constexpr std::size_t kBackgroundCount = kBackgrounds.size() * kColorSchemeCount;

// Runs as a constant expression, so a write beyond the array would stop the build instead of
// corrupting memory. The backgrounds go in first, but the final sort makes that order irrelevant.
constexpr auto MakeFullTable()
{
    std::array<ArtEntry, kTable.size() + kBackgroundCount> all{};
    std::size_t n = 0;
    for (std::size_t w = 0; w < kWindows.size(); ++w) {
        for (int scheme = 0; scheme < kColorSchemeCount; ++scheme) {
            // The running index n puts window w and scheme s in slot w * 6 + s: the time-shift
            // panel is row 3, so its scheme 2 lands in slot 20 before sorting.
            all[n++] = Background(ArtNumber(kBackgrounds[w][static_cast<std::size_t>(scheme)]), kWindows[w],
                                  scheme, kBackgroundSizes[w].width, kBackgroundSizes[w].height);
        }
    }
    for (const ArtEntry& entry : kTable) {
        all[n++] = entry;
    }
    // This sort is what establishes the order FindArt needs, so the position of an entry in kTable
    // has no effect on lookups. It also brings equal numbers together for NumbersAreUnique.
    std::sort(all.begin(), all.end(),
              [](const ArtEntry& a, const ArtEntry& b) { return a.number < b.number; });
    return all;
}

// Being constant-initialised, the table exists before any dynamic initialisation runs, so static
// objects elsewhere may look pictures up in their constructors.
constexpr auto kFullTable = MakeFullTable();

// Comparing neighbours is enough only because the table is already sorted; on unsorted data, equal
// numbers lying apart would be missed.
constexpr bool NumbersAreUnique()
{
    // Starts at 1 because each step looks back at i - 1.
    for (std::size_t i = 1; i < kFullTable.size(); ++i) {
        if (kFullTable[i - 1].number == kFullTable[i].number) {
            return false;
        }
    }
    return true;
}
// With a duplicate, FindArt could return only one of the two entries, and std::sort does not
// promise which of them comes first. Reusing a number therefore has to fail the build.
static_assert(NumbersAreUnique(), "every picture has a number of its own");

using P = ArtPlaceKind;

// Each row is a control number, its kind, then left, top, width and height. The tuning slider 1045
// runs from 44 to 201 and the dial scale 1083 from 45 to 201, so moving or widening one alone
// shifts the slider against its scale.
constexpr ArtPlace kMainLayout[] = {
    {1040, P::DialLabel, 74, 42, 95, 25},
    {1078, P::DialLabel, 178, 52, 23, 13},
    {1050, P::DialLabel, 45, 53, 33, 13},
    {1052, P::DialLabel, 45, 44, 33, 13},
    {1046, P::DialLabel, 47, 74, 152, 8},
    {1083, P::DialScale, 45, 28, 156, 11},
    {1045, P::TuningSlider, 44, 22, 157, 11},
    {1043, P::Slider, 44, 104, 158, 17},
    {1044, P::Combo, 92, 87, 87, 52},
    {1009, P::RoundButton, 13, 36, 12, 12},
    {1008, P::RoundButton, 13, 58, 12, 12},
    {1037, P::RoundButton, 13, 79, 12, 12},
    {1041, P::RoundButton, 223, 36, 12, 12},
    {1042, P::RoundButton, 223, 58, 12, 12},
    {1036, P::RoundButton, 223, 79, 12, 12},
    {1049, P::Mute, 39, 106, 12, 12},
    {1048, P::Speaker, 201, 105, 12, 12},
    {1047, P::WindowButton, 217, 3, 10, 9},
    {1051, P::WindowButton, 230, 3, 10, 9},
    // The small captions, centred under their buttons ("Presets" left of the combo).
    {1089, P::Caption, 58, 89, 32, 8},
    {1091, P::Caption, 3, 45, 28, 8},
    {1092, P::Caption, 3, 67, 28, 8},
    {1093, P::Caption, 3, 88, 28, 8},
    {1087, P::Caption, 213, 45, 28, 8},
    {1088, P::Caption, 213, 67, 28, 8},
    {1090, P::Caption, 213, 88, 28, 8},
};

// A control number identifies a control only together with its window: 1052 is a round button here
// but a dial label in the main layout. Code that looks up a place must therefore choose the right
// layout first.
constexpr ArtPlace kRecordedLayout[] = {
    {1066, P::List, 43, 27, 282, 77},       {1067, P::Transport, 141, 111, 22, 20},
    {1068, P::Transport, 171, 111, 22, 20}, {1074, P::Transport, 200, 111, 22, 20},
    {1047, P::WindowButton, 347, 5, 9, 8},  {1052, P::RoundButton, 347, 51, 10, 9},
    {1070, P::RoundButton, 141, 141, 9, 8}, {1071, P::RoundButton, 191, 141, 9, 8},
    {1098, P::Caption, 334, 61, 34, 8},     {1095, P::Caption, 151, 141, 38, 8},
    {1096, P::Caption, 200, 141, 38, 8},
};

// The list and the two lower buttons with their captions have the same rectangles as in
// kRecordedLayout, and both windows share one background size. In the right-hand column a caption
// starts 10 units below its button's top: 1054 covers 33 to 42 and its caption 1099 starts at 43.
// Move such a pair together.
constexpr ArtPlace kScheduleLayout[] = {
    {1034, P::List, 43, 27, 282, 77},       {1054, P::RoundButton, 347, 33, 10, 9},
    {1053, P::RoundButton, 347, 58, 10, 9}, {1052, P::RoundButton, 347, 83, 10, 9},
    {1057, P::RoundButton, 141, 141, 9, 8}, {1058, P::RoundButton, 191, 141, 9, 8},
    {1047, P::WindowButton, 347, 5, 9, 8},  {1099, P::Caption, 334, 43, 34, 8},
    {1098, P::Caption, 334, 68, 34, 8},     {1097, P::Caption, 334, 93, 34, 8},
    {1095, P::Caption, 151, 141, 38, 8},    {1096, P::Caption, 200, 141, 38, 8},
};

// The numbers are those noted beside the CTimeShiftPanel members, for example 1055 for pause. The
// small buttons are spaced evenly about pause: 1115 ends at 76 + 13 = 89, 12 units before 101, and
// pause ends at 123, 12 units before 1116. These units differ from picture sizes: pause is 22 by
// 20 here, while its normal picture is 34 by 34.
constexpr ArtPlace kTimeShiftLayout[] = {
    {1033, P::Slider, 45, 34, 172, 16},         {1093, P::Caption, 11, 36, 33, 8},
    {1055, P::Transport, 101, 8, 22, 20},       {1114, P::SmallTransport, 51, 11, 13, 13},
    {1115, P::SmallTransport, 76, 11, 13, 13},  {1116, P::SmallTransport, 135, 11, 13, 13},
    {1117, P::SmallTransport, 160, 11, 13, 13},
};

// The equaliser panel: its title and latch, the preset combo, the preamp
// and the ten bands (31 Hz to 16 kHz) with their captions below, and the
// +12 / 0 / -12 dB marks at the left. Captions are 8 units high, as in the
// other windows, so each line sits on its nameplate with a pixel to spare.
constexpr ArtPlace kEqualizerLayout[] = {
    {1226, P::Caption, 8, 5, 44, 8},    {1222, P::RoundButton, 56, 5, 9, 8},
    {1223, P::Caption, 67, 5, 16, 8},   {1225, P::Caption, 110, 5, 34, 8},
    {1224, P::Combo, 146, 3, 72, 12},   {1227, P::Caption, 1, 19, 17, 8},
    {1228, P::Caption, 1, 41, 17, 8},   {1229, P::Caption, 1, 63, 17, 8},
    {1200, P::Fader, 20, 18, 14, 54},   {1201, P::Fader, 46, 18, 14, 54},
    {1202, P::Fader, 64, 18, 14, 54},   {1203, P::Fader, 82, 18, 14, 54},
    {1204, P::Fader, 100, 18, 14, 54},  {1205, P::Fader, 118, 18, 14, 54},
    {1206, P::Fader, 136, 18, 14, 54},  {1207, P::Fader, 154, 18, 14, 54},
    {1208, P::Fader, 172, 18, 14, 54},  {1209, P::Fader, 190, 18, 14, 54},
    {1210, P::Fader, 208, 18, 14, 54},  {1221, P::Caption, 16, 74, 22, 8},
    {1211, P::Caption, 44, 74, 18, 8},  {1212, P::Caption, 62, 74, 18, 8},
    {1213, P::Caption, 80, 74, 18, 8},  {1214, P::Caption, 98, 74, 18, 8},
    {1215, P::Caption, 116, 74, 18, 8}, {1216, P::Caption, 134, 74, 18, 8},
    {1217, P::Caption, 152, 74, 18, 8}, {1218, P::Caption, 170, 74, 18, 8},
    {1219, P::Caption, 188, 74, 18, 8}, {1220, P::Caption, 206, 74, 18, 8},
};

// The result indexes kBackgrounds and kBackgroundSizes without a range check, so callers must pass
// one of the five named windows. A new SkinWindow value needs a matching row in both arrays and in
// kWindows.
std::size_t WindowIndex(SkinWindow window)
{
    return static_cast<std::size_t>(window);
}

} // namespace

// The span covers the merged table in ascending number order, so backgrounds appear among the
// other pictures, not as a separate block.
std::span<const ArtEntry> GetArtTable()
{
    return kFullTable;
}

// Returns a pointer into the static table, which the caller must not free, or null when no picture
// has that number.
const ArtEntry* FindArt(int number)
{
    // The search stops at the first entry whose number is not smaller than the one wanted. For a
    // number that falls in a gap, that is the next higher picture, hence the equality test
    // afterwards.
    auto it = std::lower_bound(kFullTable.begin(), kFullTable.end(), number,
                               [](const ArtEntry& entry, int n) { return entry.number < n; });
    // The end check has to come first: a number above the largest one yields end(), which must not
    // be dereferenced.
    return it != kFullTable.end() && it->number == number ? &*it : nullptr;
}

int GetBackgroundNumber(SkinWindow window, int scheme)
{
    // Tested while scheme is still signed, since -1 cast to std::size_t would become a huge index.
    // Callers can take 0 as "no background for this scheme"; the window itself is not checked.
    if (scheme < 0 || scheme >= kColorSchemeCount) {
        return 0;
    }
    return ArtNumber(kBackgrounds[WindowIndex(window)][static_cast<std::size_t>(scheme)]);
}

// The position in the result is the scheme number, so element 2 is the window's Silver background.
std::array<int, kColorSchemeCount> GetBackgroundNumbers(SkinWindow window)
{
    std::array<int, kColorSchemeCount> numbers{};
    // The loop stays within the valid schemes, so GetBackgroundNumber's fallback of 0 is not
    // reached from here.
    for (int scheme = 0; scheme < kColorSchemeCount; ++scheme)
        numbers[static_cast<std::size_t>(scheme)] = GetBackgroundNumber(window, scheme);
    return numbers;
}

// Takes no scheme because the size is stored once per window; for example, the time-shift panel is
// 340 by 110 in every scheme.
ArtSize GetBackgroundSize(SkinWindow window)
{
    return kBackgroundSizes[WindowIndex(window)];
}

// Hands out a view of the static layout in the order the rows are written, without copying. That
// order is not left to right: the time-shift rows begin with the slider and place pause before
// start.
std::span<const ArtPlace> GetArtLayout(SkinWindow window)
{
    // There is no default case, so compilers that check enum switches can warn when a new window
    // has no layout.
    switch (window) {
    case SkinWindow::Main:
        return kMainLayout;
    case SkinWindow::RecordedDrawer:
        return kRecordedLayout;
    case SkinWindow::ScheduleDrawer:
        return kScheduleLayout;
    case SkinWindow::TimeShiftPanel:
        return kTimeShiftLayout;
    case SkinWindow::EqualizerPanel:
        return kEqualizerLayout;
    }
    // Reached only for a value that none of the cases names; a loop over the empty span simply
    // does nothing.
    return {};
}

} // namespace korvo
