// What one tune and one drag of the volume knob cost: one announcement of
// the new station and one write of Preferences.ini, however many steps the
// hand took, with the settings writes put off as the program puts them off.

#include "notify/Attachment.h"
#include "settings/AtomicFile.h"
#include "tests/ui/main/MainWindowFixture.h"
#include "ui/main/VolumeScale.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinSlider.h"

namespace korvo::test {
namespace {

class MainWindowSavesTest : public MainWindowFixture {
protected:
    static void SetUpTestSuite() { coalesceSaves = true; }
    static void TearDownTestSuite() { coalesceSaves = false; }

    // The window made and what its start stored written; from here on the
    // test hears the controller as the window does.
    bool MakeQuietWindow()
    {
        if (!MakeWindow())
            return false;
        Settle();
        saveTimer->Fire();
        attachment.Reset(controller.get(), &heard);
        syncs = AtomicFileSyncCount();
        return true;
    }

    void ReportStatus()
    {
        ASSERT_EQ(controller->RequestStatus(), S_OK);
        ASSERT_EQ(ui->waitAndDrain(10000), 1) << "no status report was handed over";
        QCoreApplication::processEvents();
    }

    // Replaces of a file since the window started: each syncs the file and
    // its folder.
    std::uint64_t Writes() const { return (AtomicFileSyncCount() - syncs) / 2; }

    void TearDown() override
    {
        attachment.Reset(nullptr, nullptr);
        MainWindowFixture::TearDown();
    }

    Recorder heard;
    CAttachment attachment;
    std::uint64_t syncs = 0;
};

TEST_F(MainWindowSavesTest, ADraggedNeedleTunesOnceAndIsWrittenOnce)
{
    ASSERT_TRUE(MakeQuietWindow());
    auto& needle = Control<CSkinSlider>(1045);
    for (int position : {10, 40, 90, 131, 132}) {
        needle.setValue(position);
        emit needle.Moved(position);
    }
    emit needle.Committed(132);
    ReportStatus(); // the receiver's answer is the same station: no echo
    ReportStatus();

    EXPECT_EQ(heard.Count(NotifyCode::FrequencyChanged), 1);
    EXPECT_EQ(receiver->frequencyKHz(), 101100);
    EXPECT_EQ(needle.value(), 132);
    EXPECT_EQ(Control<CSkinLabel>(1040).text(), "101.1");
    EXPECT_EQ(Writes(), 0u);
    ASSERT_TRUE(saveTimer->Fire());
    EXPECT_EQ(Writes(), 1u);
}

TEST_F(MainWindowSavesTest, ADraggedVolumeKnobFollowsTheHandAndIsWrittenOnce)
{
    ASSERT_TRUE(MakeQuietWindow());
    auto& knob = Control<CSkinSlider>(1043);
    const int start = knob.value();
    int steps = 0;
    for (int position = start - 1; position >= start - 30; --position, ++steps) {
        knob.setValue(position);
        emit knob.Moved(position);
        EXPECT_EQ(knob.value(), position); // never pulled back by its own change
    }
    emit knob.Committed(start - 30);

    EXPECT_EQ(heard.Count(NotifyCode::VolumeChanged), steps); // each step the engine took
    std::int32_t volume = 0;
    controller->GetVolume(volume);
    EXPECT_EQ(volume, VolumeScale::VolumeAt(start - 30));
    EXPECT_EQ(knob.value(), start - 30);
    EXPECT_EQ(Writes(), 0u);
    ASSERT_TRUE(saveTimer->Fire());
    EXPECT_EQ(Writes(), 1u);
}

} // namespace
} // namespace korvo::test
