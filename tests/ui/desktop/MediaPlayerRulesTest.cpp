// The media-player interface's rules, apart from D-Bus and windows.
#include "ui/desktop/MediaPlayerModel.h"
#include "ui/desktop/MprisProperties.h"
#include "ui/main/VolumeScale.h"

#include <QDBusObjectPath>
#include <gtest/gtest.h>

namespace korvo {
namespace {

// Either an open radio or an open playback is enough for Playing or Paused. The pause flag counts
// only then: with both closed the status is Stopped even when it is set.
TEST(MediaPlayerRulesTest, PlaybackStatusFollowsRadioPlaybackAndPause)
{
    struct Case {
        bool radioOpen, playbackOpen, paused;
        const char* status;
    } const cases[] = {
        {false, false, false, "Stopped"}, {false, false, true, "Stopped"}, {true, false, false, "Playing"},
        {true, false, true, "Paused"},    {false, true, false, "Playing"}, {false, true, true, "Paused"},
        {true, true, true, "Paused"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(MediaPlayerRules::PlaybackStatus(c.radioOpen, c.playbackOpen, c.paused), c.status)
            << c.radioOpen << c.playbackOpen << c.paused;
}

// An empty name drops the parentheses too, so " ( 88.1 FM)" becomes "88.1 FM". With a name they
// stay, while the padding inside them and doubled spaces go.
TEST(MediaPlayerRulesTest, StationTitleTidiesTheStationLabel)
{
    struct Case {
        const char* label;
        const char* title;
    } const cases[] = {
        {"Jazz (101.1 FM)", "Jazz (101.1 FM)"},
        {" ( 88.1 FM)", "88.1 FM"},
        {" (1000 AM)", "1000 AM"},
        {"Radio  One ( 95.0 FM)", "Radio One (95.0 FM)"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaPlayerRules::StationTitle(c.label), c.title) << c.label;
}

// The level is multiplied by the slider's 50 steps and rounded: 0.51 gives 25.5 and so position
// 26. Levels below 0 or above 1 stop at the slider's ends.
TEST(MediaPlayerRulesTest, VolumeLevelIsTheSliderPosition)
{
    struct Case {
        double level;
        int position;
    } const cases[] = {{0.0, 0},  {0.5, 25}, {1.0, 50}, {1.5, 50},
                       {2.0, 50}, {7.0, 50}, {-1.0, 0}, {0.51, 26}};
    for (const Case& c : cases)
        EXPECT_EQ(MediaPlayerRules::SliderPositionOf(c.level), c.position) << c.level;
    // Going to a level and back must return the same position, as 25 to 0.5 to 25, or the slider
    // would creep.
    for (int position : {0, 1, 25, 49, 50})
        EXPECT_EQ(MediaPlayerRules::SliderPositionOf(MediaPlayerRules::LevelOf(position)), position);
    // The keys' positions above the slider's top read as its top: 1.0.
    for (int position : {51, 75, 99, 100})
        EXPECT_DOUBLE_EQ(MediaPlayerRules::LevelOf(position), 1.0) << position;
    // The slider's own volumes read back at their positions.
    for (int position = 0; position <= VolumeScale::kSliderMaximum; ++position)
        EXPECT_EQ(VolumeScale::PositionOf(VolumeScale::VolumeAt(position)), position) << position;
}

TEST(MediaPlayerRulesTest, ChangedPropertiesCarryOnlyWhatChanged)
{
    MediaPlayerProperties before;
    before.playbackStatus = "Playing";
    before.title = "Jazz (101.1 FM)";
    before.trackId = "/org/korvo/Korvo/Station/0_101100";
    before.volume = 0.5;
    before.canGoNext = before.canGoPrevious = true;

    // Starts as a copy, so the two differ just in what is set below; the volume stays 0.5 and must
    // not be listed.
    MediaPlayerProperties now = before;
    EXPECT_TRUE(MprisProperties::ChangedPlayerProperties(before, now).isEmpty());

    now.playbackStatus = "Stopped";
    now.title.clear();
    now.trackId = CMediaPlayerModel::kNoTrack;
    now.canGoNext = now.canGoPrevious = false;
    const QVariantMap changed = MprisProperties::ChangedPlayerProperties(before, now);
    // QVariantMap keeps its keys sorted, hence the alphabetical order here.
    EXPECT_EQ(changed.keys(), (QStringList{"CanGoNext", "CanGoPrevious", "Metadata", "PlaybackStatus"}));
    EXPECT_EQ(changed.value("PlaybackStatus").toString(), "Stopped");
    const QVariantMap metadata = changed.value("Metadata").toMap();
    // An empty title is left out of the metadata, not sent as an empty string.
    EXPECT_EQ(metadata.keys(), QStringList{"mpris:trackid"});
    // The track id must travel as an object path, not as a string.
    EXPECT_EQ(metadata.value("mpris:trackid").value<QDBusObjectPath>().path(), CMediaPlayerModel::kNoTrack);
}

} // namespace
} // namespace korvo
