// The skin for screen readers and the keyboard: the reading order Tab
// follows, the focus mark along a control's outline, which keys a focused
// control keeps, and the accessibility interfaces of the skinned widgets as
// Qt hands them to AT-SPI.
#include "tests/ui/skin/SkinFixtures.h"
#include "ui/skin/BmpButton.h"
#include "ui/skin/ControlKeys.h"
#include "ui/skin/FocusMark.h"
#include "ui/skin/ReadingOrder.h"
#include "ui/skin/SkinArt.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinSlider.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace korvo::test {
namespace {

// --- Reading order -----------------------------------------------------------

TEST(ReadingOrder, RowsFromTheTopLeftToRightWithinARow)
{
    struct Case {
        const char* what;
        std::vector<QRect> rects;
        // Indices into rects in the order they should be read, so {3, 2, 1, 0} means the last
        // rectangle given comes first. In the second case the button covers rows 20 to 29, inside
        // the list's rows 0 to 39, and so follows it as 1; the control starting at row 50 comes
        // last.
        std::vector<std::size_t> order;
    } cases[] = {
        {"two rows given bottom-up and right-to-left",
         {{50, 40, 10, 10}, {10, 40, 10, 10}, {50, 0, 10, 10}, {10, 0, 10, 10}},
         {3, 2, 1, 0}},
        {"a slim button beside a tall list reads in the list's row",
         {{10, 0, 80, 40}, {100, 20, 10, 10}, {10, 50, 10, 10}},
         {0, 1, 2}},
        {"a control lower than the row's middle but overlapping only its edge starts a row",
         {{10, 0, 10, 10}, {30, 8, 10, 10}},
         {0, 1}},
        {"a rectangle of no height keeps its place", {{10, 5, 10, 0}, {0, 20, 10, 10}}, {0, 1}},
        {"none", {}, {}},
    };
    // The case's description goes into the failure message, since two vectors of indices alone
    // would not tell which layout failed.
    for (const auto& c : cases)
        EXPECT_EQ(ReadingOrder(c.rects), c.order) << c.what;
}

// The buttons are created as right, left, below and passed as below, right, left. The expected
// chain left, right, below matches neither, so it can come only from their geometry.
TEST(ReadingOrder, TabFollowsItThroughAWindow)
{
    // The window is declared before its buttons so that they are destroyed first and leave its
    // child list. In the other order the window's destructor would delete objects that live on the
    // stack.
    QWidget window;
    QPushButton right(QStringLiteral("right"), &window), left(QStringLiteral("left"), &window),
        below(QStringLiteral("below"), &window);
    right.setGeometry(100, 0, 40, 20);
    left.setGeometry(0, 0, 40, 20);
    below.setGeometry(0, 40, 40, 20);
    SetTabOrderByReading({&below, &right, &left});
    EXPECT_EQ(left.nextInFocusChain(), &right);
    EXPECT_EQ(right.nextInFocusChain(), &below);
}

// --- Focus mark --------------------------------------------------------------

TEST(FocusMark, TwoToneBandAlongTheMaskOutline)
{
    // A 12-pixel disc in a 16-pixel square: the mark follows the disc.
    QImage mask(16, 16, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the ground outside the disc has to be painted black
    // before the white disc goes on.
    mask.fill(Qt::black);
    {
        // The inner scope ends the painter before the mask is read; an image should not be used
        // elsewhere while a painter is still active on it.
        QPainter painter(&mask);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRect(2, 2, 12, 12));
    }
    // The target rectangle has the mask's own size, so shape coordinates and mask pixels agree one
    // to one: (8, 8) lies in the disc and (0, 0) in the black corner.
    const QRegion shape = FocusMarkShape(mask, QRect(0, 0, 16, 16));
    EXPECT_TRUE(shape.contains(QPoint(8, 8)));
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));

    QImage canvas(16, 16, QImage::Format_RGB32);
    canvas.fill(Qt::green);
    {
        QPainter painter(&canvas);
        PaintFocusMark(painter, shape);
    }
    EXPECT_EQ(canvas.pixelColor(0, 0), QColor(Qt::green)) << "outside the control";
    EXPECT_EQ(canvas.pixelColor(8, 8), QColor(Qt::green)) << "the cap's middle stays";
    int top = 0; // the disc's first row down its middle
    // Which row the ellipse first covers in column 8 depends on how the painter rasterises it, so
    // the row is searched for instead of assumed. If the shape had nothing in that column, top
    // would end at 16 and the assertion below would stop the test before it reads outside the
    // canvas.
    while (top < 16 && !shape.contains(QPoint(8, top)))
        ++top;
    ASSERT_LT(top, 8);
    EXPECT_EQ(canvas.pixelColor(8, top - 1), QColor(Qt::green)) << "just outside the outline";
    EXPECT_EQ(canvas.pixelColor(8, top), QColor(0x1C, 0x1D, 0x20)) << "the outline's outer ring";
    EXPECT_EQ(canvas.pixelColor(8, top + 1), QColor(0xB0, 0xDB, 0xF5)) << "the ring within it";
    EXPECT_EQ(canvas.pixelColor(8, top + 2), QColor(Qt::green)) << "inside the band";
}

// A white 4 x 4 mask put into an 8 x 8 target has to fill all of it, with each mask pixel covering
// 2 x 2, and the shape carries the target's offset of (10, 10). An empty target gives an empty
// region.
TEST(FocusMark, ScalesTheMaskIntoTheTarget)
{
    QImage mask(4, 4, QImage::Format_RGB32);
    mask.fill(Qt::white);
    const QRegion shape = FocusMarkShape(mask, QRect(10, 10, 8, 8));
    EXPECT_EQ(shape.boundingRect(), QRect(10, 10, 8, 8));
    EXPECT_TRUE(FocusMarkShape(mask, QRect()).isEmpty());
}

// --- Keys a focused control keeps ---------------------------------------------

TEST(ControlKeys, AFocusedControlKeepsItsOwnKeys)
{
    QPushButton button;
    QWidget plain;
    CSkinSlider slider;
    QComboBox combo;
    QTreeWidget list;
    struct Case {
        QWidget* focus;
        int key;
        // True when a modifier is held with the key. The same key is then no longer the control's:
        // a button keeps Space but gives up modified Space, and a slider keeps the plain arrows
        // but gives up modified Right.
        bool modified;
        bool keeps;
    } cases[] = {
        {&button, Qt::Key_Space, false, true},  {&button, Qt::Key_Return, false, true},
        {&button, Qt::Key_Enter, false, true},  {&button, Qt::Key_Left, false, false},
        {&button, Qt::Key_Space, true, false},  {&slider, Qt::Key_Left, false, true},
        {&slider, Qt::Key_PageUp, false, true}, {&slider, Qt::Key_Space, false, false},
        {&slider, Qt::Key_Right, true, false},  {&combo, Qt::Key_Down, false, true},
        {&combo, Qt::Key_Left, false, false},   {&list, Qt::Key_Down, false, true},
        {&list, Qt::Key_F9, false, false},      {&plain, Qt::Key_Space, false, false},
        {nullptr, Qt::Key_Space, false, false},
    };
    // The last case has no focused widget at all, so the message must check the pointer before
    // asking for a class name.
    for (const auto& c : cases)
        EXPECT_EQ(FocusedControlKeepsKey(c.focus, c.key, c.modified), c.keeps)
            << (c.focus ? c.focus->metaObject()->className() : "none") << " key " << c.key;
}

// --- The skinned widgets' accessibility ----------------------------------------

class SkinAccessTest : public ::testing::Test {
protected:
    // The registry is installed as the art source while still empty and filled here, before the
    // window applies its scheme and takes its size from the 200 x 100 background. Picture 3 is
    // entirely white, so a button using it as its mask is a full 12 x 12 square.
    SkinAccessTest() : scoped_(art_)
    {
        art_.Add(1, Solid(QSize(12, 12), Qt::red));
        art_.Add(2, Solid(QSize(12, 12), Qt::green));
        art_.Add(3, Solid(QSize(12, 12), Qt::white));
        AddSchemeBackgrounds(art_, QSize(200, 100));
        window_.SetDotsPerInch(96, 96);
        window_.CreateSkinned(nullptr, false);
        window_.ApplyColorScheme(0);
        window_.SizeToBackground();
        window_.setWindowTitle(QStringLiteral("Test face"));
    }

    // Qt caches the interface and owns it, so callers must not delete it, and the pointer is good
    // only as long as the object lives.
    static QAccessibleInterface* Access(QObject* object)
    {
        return QAccessible::queryAccessibleInterface(object);
    }

    // The order of these members matters. Destruction runs backwards: the window goes while its
    // art is still installed, then the previous source is restored, and the registry goes last.
    SkinArtRegistry art_;
    ScopedSkinArtSource scoped_;
    TestWindow window_;
};

// One interface pointer is read twice: the name falls back to the window title until an accessible
// name is set, which then wins without a new query.
TEST_F(SkinAccessTest, WindowIsAFrameNamedByItsTitle)
{
    QAccessibleInterface* face = Access(&window_);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::Window);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Test face"));
    window_.setAccessibleName(QStringLiteral("Radio"));
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Radio"));
}

TEST_F(SkinAccessTest, ButtonIsNamedCheckableWhenItLatchesAndClicksOnPress)
{
    // The window is the button's parent and deletes it, so the test does not.
    auto* button = new CBmpButton(&window_);
    button->SetSkin(1, 2, 0, 0, 3);
    button->setAccessibleName(QStringLiteral("Record"));
    QAccessibleInterface* access = Access(button);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Record"));
    EXPECT_EQ(access->role(), QAccessible::Button);
    EXPECT_EQ(access->actionInterface()->actionNames(),
              QStringList{QAccessibleActionInterface::pressAction()});

    // Calling SetLatched even with 0 turns the plain button into a checkable one: the role changes
    // to CheckBox while the state stays unchecked.
    button->SetLatched(0);
    EXPECT_EQ(access->role(), QAccessible::CheckBox);
    EXPECT_TRUE(access->state().checkable);
    EXPECT_FALSE(access->state().checked);
    button->SetLatched(1);
    EXPECT_TRUE(access->state().checked);

    // Pressing a latch through the reader is a click for its owner, never a
    // flip of the latch behind the owner's back.
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The spy's wait succeeds only for a signal that arrives while it waits, so the click has to
    // come from the event loop after doAction has returned.
    ASSERT_TRUE(clicked.wait(10000));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(button->isChecked());

    button->setEnabled(false);
    EXPECT_TRUE(access->actionInterface()->actionNames().isEmpty());
}

// The window is never shown: QTest sends the keys straight to the button, so neither focus nor an
// active window is needed. The three plain keys bring the count to 3, and Return with Control
// leaves it there.
TEST_F(SkinAccessTest, ButtonTakesFocusByTabOnlyAndSpaceOrReturnPressIt)
{
    auto* button = new CBmpButton(&window_);
    button->SetSkin(1, 2, 0, 0, 3);
    button->move(20, 30);
    EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 3);
    QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicked.count(), 3);
}

TEST_F(SkinAccessTest, FocusedButtonShowsTheMarkOnItsRim)
{
    auto* button = new CBmpButton(&window_);
    button->SetSkin(1, 2, 0, 0, 3);
    button->move(20, 30);
    window_.show();
    // With the button at (20, 30) and 12 pixels square, rim is (26, 30) on its top row and middle
    // is (25, 35), five rows further in and out of reach of the two-pixel mark.
    const QPoint rim = button->geometry().topLeft() + QPoint(6, 0);
    const QPoint middle = button->geometry().center();
    // This reading before the focus is set shows that the rim is plain red without it, so the dark
    // pixel read later can only be the mark.
    EXPECT_EQ(PixelAt(Grab(window_), rim), QColor(Qt::red));
    button->setFocus(Qt::TabFocusReason);
    // Focus may arrive only once the window system has activated the window, so the test waits for
    // it if it is not there at once.
    ASSERT_TRUE(button->hasFocus() || QTest::qWaitFor([&] { return button->hasFocus(); }, 10000));
    const QImage focused = Grab(window_);
    EXPECT_EQ(PixelAt(focused, rim), QColor(0x1C, 0x1D, 0x20));
    EXPECT_EQ(PixelAt(focused, rim + QPoint(0, 1)), QColor(0xB0, 0xDB, 0xF5));
    EXPECT_EQ(PixelAt(focused, middle), QColor(Qt::red));
}

TEST_F(SkinAccessTest, SliderReadsItsPositionInTheOwnersWords)
{
    auto* slider = new CSkinSlider(&window_);
    slider->setRange(0, 50);
    slider->setValue(30);
    slider->setAccessibleName(QStringLiteral("Volume"));
    QAccessibleInterface* access = Access(slider);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->role(), QAccessible::Slider);
    EXPECT_EQ(access->text(QAccessible::Value), QStringLiteral("30"));
    // Without this function the value is read as the bare number 30. With it, position 30 becomes
    // "volume 60 %", and the description gives the same words while the name stays as set.
    slider->SetValueText([](int position) { return QStringLiteral("volume %1 %").arg(position * 2); });
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Volume"));
    EXPECT_EQ(access->text(QAccessible::Value), QStringLiteral("volume 60 %"));
    EXPECT_EQ(access->text(QAccessible::Description), QStringLiteral("volume 60 %"));

    QAccessibleValueInterface* value = access->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->maximumValue().toInt(), 50);
    EXPECT_EQ(value->currentValue().toInt(), 30);
    // A reader setting the value moves the slider as one user step would.
    QSignalSpy committed(slider, &CSkinSlider::Committed);
    // 80 is beyond the range's end, so the slider stops at 50. The single Committed signal carries
    // 50, not the 80 asked for, and the text becomes 50 * 2 = 100 %.
    value->setCurrentValue(80);
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed.at(0).at(0).toInt(), 50);
    EXPECT_EQ(access->text(QAccessible::Value), QStringLiteral("volume 100 %"));
}

// The change events themselves need the platform's accessibility bridge:
// the AT-SPI suite (tests/integration/AccessibilityTest.py) waits for them.
TEST_F(SkinAccessTest, StatusLineIsALiveRegionNamedByItsText)
{
    auto* status = new CSkinLabel(&window_);
    auto* caption = new CSkinLabel(QStringLiteral("Rec"), &window_);
    // The live region flag is what separates the two labels: this one reports itself as a status
    // bar, while the caption without it stays static text.
    status->SetLiveRegion(true);
    EXPECT_EQ(Access(status)->role(), QAccessible::StatusBar);
    EXPECT_EQ(Access(caption)->role(), QAccessible::StaticText);
    EXPECT_EQ(Access(caption)->text(QAccessible::Name), QStringLiteral("Rec"));
    status->SetLiveText(QStringLiteral("Instant Record: 0 min"));
    EXPECT_EQ(status->text(), QStringLiteral("Instant Record: 0 min"));
    EXPECT_EQ(Access(status)->text(QAccessible::Name), QStringLiteral("Instant Record: 0 min"));
    EXPECT_TRUE(Access(status)->state().readOnly);
}

TEST_F(SkinAccessTest, AnOpenMenuOfTheWindowIsInItsTree)
{
    window_.show();
    QAccessibleInterface* face = Access(&window_);
    // The count before the menu opens is the baseline, whatever other children the window has. The
    // menu is expected after them, so its index equals this count.
    const int closed = face->childCount();
    QMenu menu(&window_);
    menu.addAction(QStringLiteral("Preferences"));
    // Unlike exec, popup returns at once, so the test has to wait until the menu is visible before
    // it counts children.
    menu.popup(window_.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 10000));
    ASSERT_EQ(face->childCount(), closed + 1);
    QAccessibleInterface* listed = face->child(closed);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->object(), &menu);
    EXPECT_EQ(face->indexOfChild(listed), closed);
    menu.close();
    EXPECT_EQ(face->childCount(), closed);
}

// The notification-area menu belongs to no window: the application's own
// window (one without an owner) lists it, an owned panel does not.
TEST_F(SkinAccessTest, AMenuOfNoWindowIsListedByTheApplicationsWindow)
{
    window_.show();
    TestWindow panel;
    panel.CreateSkinned(&window_, false);
    QAccessibleInterface* face = Access(&window_);
    QAccessibleInterface* owned = Access(&panel);
    // Both counts are taken after the panel is created, so that the panel itself cannot be
    // mistaken for the added menu.
    const int closed = face->childCount();
    const int panelClosed = owned->childCount();
    QMenu tray(QStringLiteral("Operations"));
    // A menu's title and its window title are separate properties in Qt. The menu opens as a
    // window of its own here, so it is given the title as its window title too.
    tray.setWindowTitle(tray.title());
    tray.addAction(QStringLiteral("Open Window"));
    tray.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.isVisible(); }, 10000));
    ASSERT_EQ(face->childCount(), closed + 1);
    EXPECT_EQ(face->child(closed)->object(), &tray);
    EXPECT_EQ(face->child(closed)->text(QAccessible::Name), QStringLiteral("Operations"));
    EXPECT_EQ(owned->childCount(), panelClosed);
    tray.close();
}

} // namespace
} // namespace korvo::test
