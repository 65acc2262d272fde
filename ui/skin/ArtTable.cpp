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

constexpr ArtEntry Background(int number, W window, int scheme, int width, int height)
{
    return {number, width, height, K::Background, S::Faceplate, G::None, L::Both, window, scheme};
}

constexpr ArtEntry Art(int number, int width, int height, K kind, S shape, L look, G glyph = G::None)
{
    return {number, width, height, kind, shape, glyph, look, W::Main, -1};
}

// Sorted by number (checked below), so FindArt can search it.
constexpr std::array kTable = {
    Art(166, 34, 34, K::Mask, S::Transport, L::Normal),
    Art(174, 234, 18, K::DialScale, S::AmScale, L::Normal),
    Art(197, 14, 14, K::PressedPicture, S::Close, L::Both),
    Art(198, 14, 14, K::Picture, S::Close, L::Both),
    Art(199, 14, 14, K::Mask, S::Close, L::Both),
    Art(204, 351, 26, K::DialScale, S::AmScale, L::Large),
    Art(205, 51, 51, K::Mask, S::Transport, L::Large),
    Art(206, 351, 27, K::DialScale, S::FmScale, L::Large),
    Art(207, 7, 12, K::Thumb, S::Needle, L::Large),
    Art(208, 7, 12, K::Mask, S::Needle, L::Large),
    Art(209, 7, 12, K::PressedThumb, S::Needle, L::Large),
    Art(210, 18, 18, K::Mask, S::RoundButton, L::Large),
    Art(211, 18, 18, K::PressedPicture, S::RoundButton, L::Large),
    Art(212, 18, 18, K::Picture, S::RoundButton, L::Large),
    Art(215, 33, 33, K::Mask, S::SmallTransport, L::Large),
    Art(220, 234, 18, K::DialScale, S::FmScale, L::Normal),
    Art(223, 51, 51, K::PressedPicture, S::Transport, L::Large, G::Pause),
    Art(224, 51, 51, K::Picture, S::Transport, L::Large, G::Pause),
    Art(225, 51, 51, K::PressedPicture, S::Transport, L::Large, G::Play),
    Art(226, 51, 51, K::Picture, S::Transport, L::Large, G::Play),
    Art(229, 11, 12, K::Thumb, S::RoundThumb, L::Large),
    Art(230, 11, 12, K::Mask, S::RoundThumb, L::Large),
    Art(231, 11, 12, K::PressedThumb, S::RoundThumb, L::Large),
    Art(232, 51, 51, K::PressedPicture, S::Transport, L::Large, G::Stop),
    Art(233, 51, 51, K::Picture, S::Transport, L::Large, G::Stop),
    Art(234, 33, 33, K::PressedPicture, S::SmallTransport, L::Large, G::Start),
    Art(235, 33, 33, K::Picture, S::SmallTransport, L::Large, G::Start),
    Art(236, 33, 33, K::PressedPicture, S::SmallTransport, L::Large, G::End),
    Art(237, 33, 33, K::Picture, S::SmallTransport, L::Large, G::End),
    Art(238, 33, 33, K::PressedPicture, S::SmallTransport, L::Large, G::FastForward),
    Art(239, 33, 33, K::Picture, S::SmallTransport, L::Large, G::FastForward),
    Art(240, 33, 33, K::PressedPicture, S::SmallTransport, L::Large, G::Rewind),
    Art(241, 33, 33, K::Picture, S::SmallTransport, L::Large, G::Rewind),
    Art(242, 20, 17, K::Picture, S::Speaker, L::Large),
    Art(243, 9, 13, K::Picture, S::Mute, L::Large),
    Art(244, 9, 13, K::PressedPicture, S::Mute, L::Large),
    Art(245, 7, 12, K::Thumb, S::Needle, L::Normal),
    Art(246, 7, 12, K::Mask, S::Needle, L::Normal),
    Art(247, 7, 12, K::PressedThumb, S::Needle, L::Normal),
    Art(248, 12, 12, K::Mask, S::RoundButton, L::Normal),
    Art(249, 12, 12, K::PressedPicture, S::RoundButton, L::Normal),
    Art(250, 12, 12, K::Picture, S::RoundButton, L::Normal),
    Art(253, 22, 22, K::Mask, S::SmallTransport, L::Normal),
    Art(260, 34, 34, K::PressedPicture, S::Transport, L::Normal, G::Pause),
    Art(261, 34, 34, K::Picture, S::Transport, L::Normal, G::Pause),
    Art(262, 34, 34, K::PressedPicture, S::Transport, L::Normal, G::Play),
    Art(263, 34, 34, K::Picture, S::Transport, L::Normal, G::Play),
    Art(266, 11, 12, K::Thumb, S::RoundThumb, L::Normal),
    Art(267, 11, 12, K::Mask, S::RoundThumb, L::Normal),
    Art(268, 11, 12, K::PressedThumb, S::RoundThumb, L::Normal),
    Art(269, 34, 34, K::PressedPicture, S::Transport, L::Normal, G::Stop),
    Art(270, 34, 34, K::Picture, S::Transport, L::Normal, G::Stop),
    Art(271, 22, 22, K::PressedPicture, S::SmallTransport, L::Normal, G::Start),
    Art(272, 22, 22, K::Picture, S::SmallTransport, L::Normal, G::Start),
    Art(273, 22, 22, K::PressedPicture, S::SmallTransport, L::Normal, G::End),
    Art(274, 22, 22, K::Picture, S::SmallTransport, L::Normal, G::End),
    Art(275, 22, 22, K::PressedPicture, S::SmallTransport, L::Normal, G::FastForward),
    Art(276, 22, 22, K::Picture, S::SmallTransport, L::Normal, G::FastForward),
    Art(277, 22, 22, K::PressedPicture, S::SmallTransport, L::Normal, G::Rewind),
    Art(278, 22, 22, K::Picture, S::SmallTransport, L::Normal, G::Rewind),
    Art(279, 20, 17, K::Picture, S::Speaker, L::Normal),
    Art(280, 20, 17, K::Mask, S::Speaker, L::Normal),
    Art(281, 9, 13, K::Mask, S::Mute, L::Normal),
    Art(282, 9, 13, K::Picture, S::Mute, L::Normal),
    Art(283, 9, 13, K::PressedPicture, S::Mute, L::Normal),
    Art(287, 14, 14, K::Picture, S::Minimise, L::Both),
    Art(288, 14, 14, K::PressedPicture, S::Minimise, L::Both),
    Art(289, 14, 14, K::Mask, S::Minimise, L::Both),
    Art(290, 12, 12, K::PressedPicture, S::RoundButton, L::Normal, G::Record),
    Art(291, 18, 18, K::PressedPicture, S::RoundButton, L::Large, G::Record),
    Art(305, 20, 17, K::Mask, S::Speaker, L::Large),
    Art(306, 9, 13, K::Mask, S::Mute, L::Large),
    Art(307, 18, 18, K::DisabledPicture, S::RoundButton, L::Large),
    Art(308, 12, 12, K::DisabledPicture, S::RoundButton, L::Normal),
    Art(310, 90, 81, K::AboutPicture, S::About, L::Both),
};

// Backgrounds by window and scheme (Blue, Red, Silver, Black, Pink, Turquois).
constexpr std::array<std::array<int, kColorSchemeCount>, 4> kBackgrounds = {{
    {130, 293, 294, 292, 311, 312}, // main window
    {145, 302, 303, 301, 317, 318}, // recorded drawer
    {131, 299, 300, 298, 315, 316}, // schedule drawer
    {151, 295, 297, 296, 313, 314}, // time-shift panel
}};

constexpr std::array<ArtSize, 4> kBackgroundSizes = {{{370, 226}, {554, 282}, {554, 282}, {340, 110}}};

constexpr std::array<W, 4> kWindows = {W::Main, W::RecordedDrawer, W::ScheduleDrawer, W::TimeShiftPanel};

constexpr std::size_t kBackgroundCount = kBackgrounds.size() * kColorSchemeCount;

constexpr auto MakeFullTable()
{
    std::array<ArtEntry, kTable.size() + kBackgroundCount> all{};
    std::size_t n = 0;
    for (std::size_t w = 0; w < kWindows.size(); ++w) {
        for (int scheme = 0; scheme < kColorSchemeCount; ++scheme) {
            all[n++] = Background(kBackgrounds[w][static_cast<std::size_t>(scheme)], kWindows[w], scheme,
                                  kBackgroundSizes[w].width, kBackgroundSizes[w].height);
        }
    }
    for (const ArtEntry& entry : kTable) {
        all[n++] = entry;
    }
    std::sort(all.begin(), all.end(),
              [](const ArtEntry& a, const ArtEntry& b) { return a.number < b.number; });
    return all;
}

constexpr auto kFullTable = MakeFullTable();

constexpr bool NumbersAreUnique()
{
    for (std::size_t i = 1; i < kFullTable.size(); ++i) {
        if (kFullTable[i - 1].number == kFullTable[i].number) {
            return false;
        }
    }
    return true;
}
static_assert(NumbersAreUnique(), "every picture has a number of its own");

using P = ArtPlaceKind;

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

constexpr ArtPlace kRecordedLayout[] = {
    {1066, P::List, 43, 27, 282, 77},       {1067, P::Transport, 141, 111, 22, 20},
    {1068, P::Transport, 171, 111, 22, 20}, {1074, P::Transport, 200, 111, 22, 20},
    {1047, P::WindowButton, 347, 5, 9, 8},  {1052, P::RoundButton, 347, 51, 10, 9},
    {1070, P::RoundButton, 141, 141, 9, 8}, {1071, P::RoundButton, 191, 141, 9, 8},
    {1098, P::Caption, 334, 61, 34, 8},     {1095, P::Caption, 151, 141, 38, 8},
    {1096, P::Caption, 200, 141, 38, 8},
};

constexpr ArtPlace kScheduleLayout[] = {
    {1034, P::List, 43, 27, 282, 77},       {1054, P::RoundButton, 347, 33, 10, 9},
    {1053, P::RoundButton, 347, 58, 10, 9}, {1052, P::RoundButton, 347, 83, 10, 9},
    {1057, P::RoundButton, 141, 141, 9, 8}, {1058, P::RoundButton, 191, 141, 9, 8},
    {1047, P::WindowButton, 347, 5, 9, 8},  {1099, P::Caption, 334, 43, 34, 8},
    {1098, P::Caption, 334, 68, 34, 8},     {1097, P::Caption, 334, 93, 34, 8},
    {1095, P::Caption, 151, 141, 38, 8},    {1096, P::Caption, 200, 141, 38, 8},
};

constexpr ArtPlace kTimeShiftLayout[] = {
    {1033, P::Slider, 45, 34, 172, 16},         {1093, P::Caption, 11, 36, 33, 8},
    {1055, P::Transport, 101, 8, 22, 20},       {1114, P::SmallTransport, 51, 11, 13, 13},
    {1115, P::SmallTransport, 76, 11, 13, 13},  {1116, P::SmallTransport, 135, 11, 13, 13},
    {1117, P::SmallTransport, 160, 11, 13, 13},
};

std::size_t WindowIndex(SkinWindow window)
{
    return static_cast<std::size_t>(window);
}

} // namespace

std::span<const ArtEntry> GetArtTable()
{
    return kFullTable;
}

const ArtEntry* FindArt(int number)
{
    auto it = std::lower_bound(kFullTable.begin(), kFullTable.end(), number,
                               [](const ArtEntry& entry, int n) { return entry.number < n; });
    return it != kFullTable.end() && it->number == number ? &*it : nullptr;
}

int GetBackgroundNumber(SkinWindow window, int scheme)
{
    if (scheme < 0 || scheme >= kColorSchemeCount) {
        return 0;
    }
    return kBackgrounds[WindowIndex(window)][static_cast<std::size_t>(scheme)];
}

ArtSize GetBackgroundSize(SkinWindow window)
{
    return kBackgroundSizes[WindowIndex(window)];
}

std::span<const ArtPlace> GetArtLayout(SkinWindow window)
{
    switch (window) {
    case SkinWindow::Main:
        return kMainLayout;
    case SkinWindow::RecordedDrawer:
        return kRecordedLayout;
    case SkinWindow::ScheduleDrawer:
        return kScheduleLayout;
    case SkinWindow::TimeShiftPanel:
        return kTimeShiftLayout;
    }
    return {};
}

} // namespace korvo
