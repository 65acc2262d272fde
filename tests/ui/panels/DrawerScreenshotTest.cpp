// Pictures of both drawers and the event dialog with a few entries, in the
// Blue and Black schemes and the large look. They land in
// $KORVO_SCREENSHOT_DIR when set (scripts/screenshots), else in the test's
// own folder; the test checks the lists sit on the dial-blue well.

#include "tests/ui/panels/DrawerFixture.h"
#include "tests/ui/panels/OpenListShot.h"
#include "ui/panels/EventDialog.h"
#include "ui/skin/Colorref.h"

#include <QComboBox>
#include <QImage>
#include <algorithm>

namespace korvo {
namespace {

using test::kFriday1830;

class DrawerScreenshotTest : public test::DrawerFixture {
protected:
    void Fill()
    {
        auto add = [&](const char* name, std::int64_t start, int minutes, int recurrence, int kHz) {
            auto event = Event(name, start, minutes);
            event->recurrence = recurrence;
            event->frequency = kHz;
            ASSERT_TRUE(scheduler->AddEvent(std::move(event)));
        };
        add("Morning Show", kFriday1830 + 13 * 3600, 60, kDaily, 101100);
        add("Jazz Hour", kFriday1830 + 3600, 60, kWeekly, 98700);
        add("News", kFriday1830 + 86400 + 1800, 15, kNonRecurring, 101100);
        AddRecording("Evening Concert", kFriday1830 - 86400, 0.1);
        AddRecording("Morning Show", kFriday1830 - 6 * 3600, 0.1);
    }

    std::string Target(const std::string& file) const
    {
        const QByteArray dir = qgetenv("KORVO_SCREENSHOT_DIR");
        return (dir.isEmpty() ? home.path() : dir.toStdString()) + "/" + file;
    }

    // Saves the picture and checks the list's middle shows the well's blue.
    void Shoot(CDrawerWindow& drawer, const std::string& file)
    {
        drawer.List().clearSelection();
        QCoreApplication::processEvents();
        const QImage picture = drawer.grab().toImage();
        ASSERT_TRUE(picture.save(QString::fromStdString(Target(file)), "PNG"));
        const QRect list = drawer.List().geometry();
        const QRect rows = drawer.List().viewport()->geometry().translated(list.topLeft());
        const QPoint emptyPart(rows.center().x(), rows.bottom() - 4); // below the rows
        EXPECT_EQ(picture.pixelColor(emptyPart), ColorFromColorref(kDialColorref)) << file;
        EXPECT_TRUE(QRect(QPoint(0, 0), drawer.size()).contains(list)) << file;
    }
};

TEST_F(DrawerScreenshotTest, BothDrawersInTwoSchemes)
{
    Fill();
    struct Case {
        int scheme;
        const char* suffix;
    };
    for (const Case& c : {Case{0, "blue"}, Case{3, "black"}}) {
        drawers->ApplyColorScheme(c.scheme);
        Shoot(ShowSchedule(), std::string("schedule-drawer-") + c.suffix + ".png");
        Shoot(ShowRecorded(), std::string("recorded-drawer-") + c.suffix + ".png");
    }
}

TEST_F(DrawerScreenshotTest, LargeLook)
{
    store.SetLargeGUI(true); // read when the drawers are made
    Fill();
    Shoot(ShowSchedule(), "schedule-drawer-large.png");
    Shoot(ShowRecorded(), "recorded-drawer-large.png");
}

// The large look shows every cell the normal look shows whole: its stored
// column widths are pixels of the normal look.
TEST_F(DrawerScreenshotTest, LargeLookCellsFitWhereTheNormalLookCellsFit)
{
    Fill();
    using Fits = std::vector<bool>;
    auto fits = [](QTreeWidget& list, int columns) {
        Fits fit;
        for (int column = 0; column < columns; ++column)
            fit.push_back(static_cast<const QAbstractItemView&>(list).sizeHintForColumn(column) <=
                          list.columnWidth(column));
        return fit;
    };
    const Fits normalSchedule = fits(ShowSchedule().List(), 4);
    const Fits normalRecorded = fits(ShowRecorded().List(), 4);
    ASSERT_TRUE(std::count(normalSchedule.begin(), normalSchedule.end(), true) >= 3);

    window->SetPanels(nullptr);
    drawers.reset();
    store.SetLargeGUI(true);
    drawers = std::make_unique<CDrawerPanels>(*window, *controller, *scheduler, store, prompter, clock);
    window->SetPanels(drawers.get());
    EXPECT_EQ(fits(ShowSchedule().List(), 4), normalSchedule);
    EXPECT_EQ(fits(ShowRecorded().List(), 4), normalRecorded);
}

TEST_F(DrawerScreenshotTest, EventDialog)
{
    CSchedEvent event(kFriday1830 + 3600);
    event.name = "Jazz Hour";
    event.duration = 60;
    event.recurrence = kWeekly;
    event.frequency = 98700;
    CEventDialog dialog(*controller, prompter);
    dialog.SetEvent(&event);
    dialog.LoadFromEvent(event);
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString(Target("event-dialog.png")), "PNG"));
    dialog.hide();
}

// The event dialog with its format list open: the open formats below the
// WMA and WAV entries.
TEST_F(DrawerScreenshotTest, EventDialogFormatList)
{
    CSchedEvent event(kFriday1830 + 3600);
    event.name = "Jazz Hour";
    event.duration = 60;
    event.frequency = 98700;
    CEventDialog dialog(*controller, prompter);
    dialog.SetEvent(&event);
    dialog.LoadFromEvent(event);
    dialog.show();
    QCoreApplication::processEvents();
    auto* formats = dialog.findChild<QComboBox*>("1015");
    ASSERT_NE(formats, nullptr);
    EXPECT_GE(formats->findText("FLAC (Lossless)"), 0);
    EXPECT_GE(formats->findText("MP3 192 kbps"), 0);
    const QImage picture = test::GrabWithOpenList(dialog, *formats);
    dialog.hide();
    EXPECT_TRUE(picture.save(QString::fromStdString(Target("event-dialog-formats.png")), "PNG"));
}

} // namespace
} // namespace korvo
