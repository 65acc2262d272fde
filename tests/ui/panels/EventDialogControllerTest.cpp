#include "schedule/SchedEvent.h"
#include "tests/app/ControllerFixture.h"
#include "tests/support/ScriptedPrompter.h"
#include "ui/panels/EventDialog.h"

#include <QComboBox>
#include <filesystem>
#include <gtest/gtest.h>

namespace korvo {
namespace {

// The event dialog on the program's controller: its formats, its music
// folder and the save dialog of a chosen file.
class EventDialogControllerTest : public test::ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        controller->GetPreferences()->SetMyMusicDir(home / "Music");
        event.frequency = 90500;
        dialog.SetEvent(&event);
    }

    test::ScriptedPrompter prompter;
    CSchedEvent event;
    CEventDialog dialog{*controller, prompter};
};

TEST_F(EventDialogControllerTest, LocationsAndFormatsComeFromTheController)
{
    dialog.LoadFromEvent(event);
    EXPECT_EQ(dialog.LocationPath(), home / "Music");
    EXPECT_TRUE(std::filesystem::is_directory(home / "Music"));
    auto* formats = dialog.findChild<QComboBox*>("1015");
    ASSERT_EQ(formats->count(), 6);
    EXPECT_EQ(formats->currentText(), "Better (WMA 96 kbps)"); // the engine's default format

    auto* locations = dialog.findChild<QComboBox*>("1032");
    prompter.fileAnswers.push_back(home / "Music/late show.wav");
    locations->setCurrentIndex(3);
    emit locations->activated(3);
    ASSERT_EQ(prompter.fileRequests.size(), 1u);
    EXPECT_EQ(prompter.fileRequests[0].title, "Korvo Record Location");
    EXPECT_EQ(dialog.LocationPath(), home / "Music/late show.wav");

    dialog.accept();
    EXPECT_EQ(event.locationIndex, 3);
    EXPECT_EQ(event.location, home / "Music/late show.wav");
    EXPECT_EQ(event.format, controller->GetDefaultFormat());
}

} // namespace
} // namespace korvo
