#include "schedule/SchedEvent.h"
#include "settings/Preferences.h"
#include "tests/app/ControllerFixture.h"
#include "tests/support/ScriptedPrompter.h"
#include "ui/panels/EventDialog.h"

#include <QComboBox>
#include <filesystem>
#include <functional>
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
        // Set before a test calls LoadFromEvent(), which takes the default location from this
        // folder.
        controller->GetPreferences()->SetMyMusicDir(home / "Music");
        event.frequency = 90500;
        dialog.SetEvent(&event);
    }

    // Declared before the dialog, which is built with a reference to it; members are destroyed in
    // reverse order, so the dialog goes first.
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
    ASSERT_EQ(formats->count(), 2 + static_cast<int>(CPreferences::BuiltInFormats().size()));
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

// OK refuses an event whose recording could not be filed, with the reason
// the scheduler would give, keeps the dialog open and the event unchanged.
TEST_F(EventDialogControllerTest, OkRefusesARecordingThatCannotBeFiled)
{
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        std::string message;
    };
    const std::string music = home / "Music";
    // 300 + 4 = 304 bytes, over the limit of 255 named in the message.
    const std::string longName = std::string(300, 'x') + ".wma"; // the event's format
    auto chooseFile = [&](const std::string& path) {
        prompter.fileAnswers.push_back(path);
        auto* locations = dialog.findChild<QComboBox*>("1032");
        locations->setCurrentIndex(3);
        emit locations->activated(3);
    };
    const Case cases[] = {
        {"chosen file in a missing folder", [&] { chooseFile(music + "/Gone/late show.wav"); },
         "The folder " + music + "/Gone does not exist."},
        {"chosen file name too long", [&] { chooseFile(music + "/" + longName); },
         "The file name is too long (304 bytes, at most 255): " + longName},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        std::filesystem::create_directories(music);
        // Cleared so that the count of 1 below refers to this case alone.
        prompter.messages.clear();
        event.name = "Late show";
        event.record = true;
        event.start = 1799433000 + 3600;
        event.duration = 30;
        dialog.LoadFromEvent(event);
        dialog.show();
        // Comes after LoadFromEvent(), since it changes the location the load has just set.
        each.breakIt();
        dialog.accept();
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].text, each.message);
        EXPECT_EQ(prompter.messages[0].caption, "Event Information");
        EXPECT_TRUE(dialog.isVisible());
        // The dialog stands at entry 3 by now, so 0 shows that the refused choice stayed in the
        // dialog.
        EXPECT_EQ(event.locationIndex, 0); // not written back
        dialog.hide();
    }
}

} // namespace
} // namespace korvo
