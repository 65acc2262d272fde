/*
 * Puts events into the dialog, works its widgets and checks both what they show and what reaches
 * the event on OK. The fixture builds one dialog over temporary settings, a scripted prompter and
 * a fake folder resolver, and hands it the address of a shared event. A test changes that event,
 * calls LoadFromEvent to fill the controls, edits controls found by their numeric object names,
 * then accepts or rejects. After a direct change to the event the load has to be repeated, because
 * the checks read what it put in the controls.
 */
#include "ui/panels/EventDialog.h"

#include "audio/FormatList.h"
#include "schedule/SchedEvent.h"
#include "settings/Preferences.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempDir.h"
#include "ui/panels/EventDialogRules.h"
#include "ui/panels/SelectorCombos.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <filesystem>
#include <gtest/gtest.h>

namespace korvo {
namespace {

// Member order matters, since members are built from top to bottom: the directory comes before the
// environment that points into it, and the preferences, format list, prompter and resolved list
// come before the dialog that receives or captures them.
class EventDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GE(preferences.LoadPreferences(), 0);
        event.name = "Morning news";
        // The hour is on the 24-hour clock with the flag left false, as the later calls with 13
        // and 23 show.
        event.start = ComposeLocalStart(2026, 12, 15, 7, false, 30);
        event.frequency = 95300;
        // The dialog gets a pointer, so OK writes into this same object and the tests can read the
        // outcome from it.
        dialog.SetEvent(&event);
    }

    template <typename Widget> Widget* Control(int id)
    {
        // Widgets carry their id as a decimal object name. A missing or wrongly typed one yields
        // null; the failure is recorded with its id, by EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        auto* widget = dialog.findChild<Widget*>(QString::number(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    static void Choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        // Qt emits activated for a person's choice but not for setCurrentIndex, so it is emitted
        // by hand to reach the dialog's handlers.
        emit combo->activated(index);
    }
    QString Frequency() { return Control<QLineEdit>(1022)->text(); }
    // Loads the event, lets `edit` change the controls and presses OK.
    bool Ok(const std::function<void()>& edit = [] {})
    {
        // Loading first discards what an earlier call on the same dialog left in the controls.
        dialog.LoadFromEvent(event);
        dialog.show();
        edit();
        dialog.accept();
        // A refused OK leaves the dialog open. The result alone may still be Accepted from an
        // earlier call, so visibility is checked as well.
        return dialog.result() == QDialog::Accepted && !dialog.isVisible();
    }

    test::TempDir home;
    test::ScopedEnv config{"XDG_CONFIG_HOME", home / "config"};
    // A fixed zone keeps local start times free of the machine's own zone and of daylight saving
    // shifts.
    test::ScopedEnv tz{"TZ", "UTC"};
    CPreferences preferences;
    CFormatList engineFormats;
    test::ScriptedPrompter prompter;
    std::vector<int> resolved;
    CEventDialog dialog{preferences, FormatSource::Of(engineFormats),
                        [this](int location) {
                            // Every lookup is recorded, so a test can also prove that none took
                            // place. Location 3 answers with an empty path, which plays a
                            // cancelled file picker; location 1 gives "/folder/1".
                            resolved.push_back(location);
                            return location == 3 ? std::string() : "/folder/" + std::to_string(location);
                        },
                        prompter};
    CSchedEvent event;
};

TEST_F(EventDialogTest, AnAmEventShowsKilohertzWithTheAmButton)
{
    event.band = kBandAM;
    event.frequency = 580;
    dialog.LoadFromEvent(event);
    EXPECT_TRUE(Control<QRadioButton>(1008)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(1009)->isChecked());
    EXPECT_EQ(Frequency(), "580.0");
}

TEST_F(EventDialogTest, ANewEventShowsTheBandsLastFrequency)
{
    preferences.SetLastFreq(kBandFM, 101100, -1);
    // A frequency of -1 marks an event without one yet, so the dialog takes the last frequency of
    // the event's band: 101100 kHz is shown as 101.1.
    event.frequency = -1;
    dialog.LoadFromEvent(event);
    EXPECT_EQ(Frequency(), "101.1");
    event.band = kBandAM;
    dialog.LoadFromEvent(event);
    EXPECT_EQ(Frequency(), "580.0");
}

TEST_F(EventDialogTest, TypedFrequenciesLandOnTheBandsStep)
{
    // FM text is in MHz and is stored in kHz on a 100 kHz step: 95.37 is 95370, which becomes
    // 95400 instead of being cut to 95300. Leading blanks and a missing decimal part are accepted.
    struct Case {
        const char* typed;
        int kHz;
    } cases[] = {{"95.3", 95300}, {"95.37", 95400}, {"  88", 88000}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Ok([&] { Control<QLineEdit>(1022)->setText(c.typed); })) << c.typed;
        EXPECT_EQ(event.frequency, c.kHz) << c.typed;
        EXPECT_EQ(event.band, kBandFM);
    }
}

TEST_F(EventDialogTest, MidnightAndNoonShowTwelve)
{
    // The edges of the 12-hour clock: 0:05 shows as 12:05 AM, 12:00 as 12:00 PM and 23:55 as 11:55
    // PM.
    struct Case {
        int hour, minute;
        const char *hourText, *minuteText;
        bool pm;
    } cases[] = {{0, 5, "12", "05", false}, {12, 0, "12", "00", true}, {23, 55, "11", "55", true}};
    for (const Case& c : cases) {
        event.start = ComposeLocalStart(2026, 12, 15, c.hour, false, c.minute);
        dialog.LoadFromEvent(event);
        EXPECT_EQ(Control<QComboBox>(1025)->currentText(), c.hourText);
        EXPECT_EQ(Control<QComboBox>(1026)->currentText(), c.minuteText);
        EXPECT_EQ(Control<QRadioButton>(1028)->isChecked(), c.pm);
        EXPECT_EQ(Control<QRadioButton>(1027)->isChecked(), !c.pm);
        EXPECT_EQ(Control<QCalendarWidget>(1002)->selectedDate(), QDate(2026, 12, 15));
    }
}

TEST_F(EventDialogTest, OkStoresTheStartFromDateHourHalfAndMinute)
{
    ASSERT_TRUE(Ok([&] {
        Control<QCalendarWidget>(1002)->setSelectedDate(QDate(2027, 1, 2));
        // The first row is hour 1, which the PM button below turns into 13.
        Control<QComboBox>(1025)->setCurrentIndex(0);
        Control<QRadioButton>(1028)->setChecked(true);
        Control<QComboBox>(1026)->setEditText("75"); // a quarter past one
    }));
    // 75 minutes wrap to 15 without carrying into the hour, so the start is 13:15 and not 14:15.
    EXPECT_EQ(event.start, ComposeLocalStart(2027, 1, 2, 13, false, 15));
}

TEST_F(EventDialogTest, DurationsOutsideTheListAreWrittenOut)
{
    event.duration = 45;
    dialog.LoadFromEvent(event);
    // 45 is not a row of the list, so nothing is selected and the edit text alone carries the
    // value.
    EXPECT_EQ(Control<QComboBox>(1019)->currentIndex(), -1);
    EXPECT_EQ(Control<QComboBox>(1019)->currentText(), "45 min");
    event.duration = 120;
    dialog.LoadFromEvent(event);
    EXPECT_EQ(Control<QComboBox>(1019)->currentText(), "2 hr");

    // setEditText leaves the selected row alone, so OK has to read the text and not the index.
    ASSERT_TRUE(Ok([&] { Control<QComboBox>(1019)->setEditText("1 hr"); }));
    EXPECT_EQ(event.duration, 60);
    // Fractions count and the unit's case does not matter: 1.5 times 60 gives 90 minutes.
    ASSERT_TRUE(Ok([&] { Control<QComboBox>(1019)->setEditText("1.5 HR"); }));
    EXPECT_EQ(event.duration, 90);
}

TEST_F(EventDialogTest, ProcessingChoicesEnableWhatTheyNeed)
{
    dialog.LoadFromEvent(event);
    auto* record = Control<QCheckBox>(1013);
    auto* broadcast = Control<QCheckBox>(1014);
    record->click(); // off; broadcast was off
    // With neither recording nor broadcasting, the mute box, the format list and the location list
    // have no use and are disabled.
    EXPECT_FALSE(Control<QCheckBox>(1012)->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(1015)->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(1032)->isEnabled());
    // Broadcasting alone needs a format and allows muting, but writes no file, so the location
    // stays disabled until recording is on again.
    broadcast->click();
    EXPECT_TRUE(Control<QCheckBox>(1012)->isEnabled());
    EXPECT_TRUE(Control<QComboBox>(1015)->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(1032)->isEnabled());
    record->click();
    EXPECT_TRUE(Control<QComboBox>(1032)->isEnabled());
    Control<QCheckBox>(1012)->click();
    dialog.accept();
    EXPECT_TRUE(event.record);
    EXPECT_TRUE(event.broadcast);
    EXPECT_TRUE(event.mute);
}

TEST_F(EventDialogTest, EntriesThatCannotMakeAnEventAreRefused)
{
    // Each case names the control to spoil, the text to enter and a word the message must contain.
    // The limit for durations is a week, 168 hours, so 169 is just over it.
    struct Case {
        int control;
        const char* text;
        const char* said;
    } cases[] = {{1022, "FM 95.3", "frequency"},
                 {1026, "half past", "minute"},
                 {1019, "a week and a day", "duration"},
                 {1019, "169 hr", "week"},
                 {1020, "", "too long"}};
    for (const Case& c : cases) {
        prompter.messages.clear();
        dialog.LoadFromEvent(event);
        dialog.show();
        QWidget* control = Control<QWidget>(c.control);
        // Line edits and editable lists take text through different calls. The name case has no
        // text of its own and gets 300 characters here.
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setText(c.control == 1020 ? QString(300, 'x') : QString(c.text));
        else
            qobject_cast<QComboBox*>(control)->setEditText(c.text);
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible()) << c.text;
        ASSERT_EQ(prompter.messages.size(), 1u) << c.text;
        EXPECT_NE(prompter.messages[0].text.find(c.said), std::string::npos) << prompter.messages[0].text;
        // The focus goes to the rejected entry so that it can be corrected at once.
        EXPECT_EQ(dialog.focusWidget(), control) << c.text;
        // Checks run before anything is stored, so a refused entry leaves the whole event as it
        // was.
        EXPECT_EQ(event.frequency, 95300);
        EXPECT_EQ(event.name, "Morning news");
        // Closes the dialog that the refusal kept open, so the next case starts from a fresh load.
        dialog.reject();
    }
}

TEST_F(EventDialogTest, PresetsGiveTheirFrequencyAndAreRememberedWhileItHolds)
{
    preferences.SetPreset(0, kBandAM, 580, "Talk");
    preferences.SetPreset(3, kBandFM, 95300, "Jazz");
    dialog.LoadFromEvent(event);
    auto* presets = Control<QComboBox>(1010);
    // The event names no preset; slot 3 is selected because its band and frequency match. The
    // helper turns the row into a slot number.
    EXPECT_EQ(PresetSlotAt(*presets, presets->currentIndex()), 3);

    ASSERT_TRUE(Ok());
    EXPECT_EQ(event.presetIndex, 3);
    // 95.5 no longer matches slot 3, so the link is dropped. The mark for none is -1 because 0 is
    // a valid slot.
    ASSERT_TRUE(Ok([&] { Control<QLineEdit>(1022)->setText("95.5"); }));
    EXPECT_EQ(event.presetIndex, -1);

    // Choosing the AM preset brings its band along.
    ASSERT_TRUE(Ok([&] { Choose(presets, FindPresetIndex(0, *presets)); }));
    EXPECT_EQ(event.band, kBandAM);
    EXPECT_EQ(event.frequency, 580);
    EXPECT_EQ(event.presetIndex, 0);
}

TEST_F(EventDialogTest, FormatsWithTheirCommands)
{
    // Find looks up the engine's own description, while the list shows the stored name for the
    // same codec. Events hold a pointer into engineFormats, so the comparisons below are by
    // identity.
    const CodecFormat* best = engineFormats.Find("128 kbps, 48 kHz, stereo CBR");
    event.format = best;
    dialog.LoadFromEvent(event);
    auto* formats = Control<QComboBox>(1015);
    EXPECT_EQ(formats->itemText(0), "New Format");
    EXPECT_EQ(formats->currentText(), "Best (WMA 128 kbps)");

    // A cancelled New Format stays on the command; OK stores the default.
    dialog.SetFormatQuestions([] { return std::optional<NewFormatAnswer>(); }, {});
    ASSERT_TRUE(Ok([&] { Choose(formats, 0); }));
    EXPECT_EQ(event.format, engineFormats.Default());

    const CodecFormat* wav = engineFormats.Find("WAV Format");
    dialog.SetFormatQuestions(
        [wav] {
            return std::optional<NewFormatAnswer>(NewFormatAnswer{"Lossless", wav});
        },
        [] { return std::optional<std::string>("Good (WMA 64 kbps)"); });
    ASSERT_TRUE(Ok([&] {
        Choose(formats, 0);
        EXPECT_EQ(formats->currentText(), "Lossless");
    }));
    EXPECT_EQ(event.format, wav);
    ASSERT_TRUE(Ok([&] {
        // Rows 0 and 1 are the New and Remove commands, so after a removal the selection lands on
        // row 2, the first format.
        Choose(formats, 1);
        EXPECT_EQ(formats->currentIndex(), 2);
    }));
    EXPECT_EQ(event.format, engineFormats.Default()); // "Better (WMA 96 kbps)" is now first
    // A second object reads the files again, which proves that the list was saved and not only
    // changed in memory.
    CPreferences reread;
    ASSERT_GE(reread.LoadPreferences(), 0);
    EXPECT_EQ(reread.GetFormatDescription("Lossless"), "WAV Format");
    // An empty description means that the name is not stored.
    EXPECT_EQ(reread.GetFormatDescription("Good (WMA 64 kbps)"), "");
}

TEST_F(EventDialogTest, LocationsResolveToTheirPaths)
{
    event.locationIndex = 3;
    event.location = "/chosen/file.wav";
    dialog.LoadFromEvent(event);
    EXPECT_EQ(dialog.LocationPath(), "/chosen/file.wav");
    EXPECT_TRUE(resolved.empty()); // the chosen file is not asked for again

    auto* locations = Control<QComboBox>(1032);
    Choose(locations, 1);
    EXPECT_EQ(dialog.LocationPath(), "/folder/1");
    Choose(locations, 3); // the file picker is cancelled
    // An empty path from the resolver puts the list back on the row chosen before, and the path
    // stays with it.
    EXPECT_EQ(locations->currentIndex(), 1);
    dialog.accept();
    EXPECT_EQ(event.locationIndex, 1);
    EXPECT_EQ(event.location, "/folder/1");
}

TEST_F(EventDialogTest, CancelLeavesTheEventAsItWas)
{
    dialog.LoadFromEvent(event);
    Control<QLineEdit>(1020)->setText("Changed");
    Control<QLineEdit>(1022)->setText("100.1");
    dialog.reject();
    EXPECT_EQ(event.name, "Morning news");
    EXPECT_EQ(event.frequency, 95300);
}

TEST_F(EventDialogTest, Screenshot)
{
    preferences.SetPreset(3, kBandFM, 95300, "Jazz");
    dialog.LoadFromEvent(event);
    dialog.show();
    const QString path = QString::fromStdString(std::filesystem::current_path() / "event-dialog.png");
    EXPECT_TRUE(dialog.grab().save(path));
    // Widths are final only after the layout has run, which showing the dialog ensures. A label
    // narrower than its hint would cut off its text.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
}

} // namespace
} // namespace korvo
