/*
 * Runs the shared behaviour of two list windows that take turns at one screen position. A derived
 * class styles its captions, sets up the list and appends rows, and answers through RowStart and
 * IsScheduleDrawer what differs between the two. Each row keeps its event id in column 0, which
 * both selection and sorting read back. Showing the window places it and latches its tab; hiding
 * it while detached writes its rectangle to the shared UI state, where the next placement finds
 * it. Pressing the other tab only emits a signal, so the owner does the switching.
 */
#include "ui/panels/DrawerWindow.h"

#include "settings/UiState.h"
#include "ui/panels/ScheduleDrawerRules.h"
#include "ui/skin/CaptionColors.h"
#include "ui/skin/Colorref.h"
#include "ui/skin/WindowDock.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QShowEvent>

namespace korvo {
namespace {

QString Name(int control)
{
    return QString::number(control);
}

// Right and bottom are exclusive here, unlike QRect::right(), which is one less: left 20 with
// width 300 gives 320, not 319.
WindowRect ToWindowRect(const QRect& rect)
{
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

} // namespace

CDrawerWindow::CDrawerWindow(SkinWindow layout, int listControl, Tabs tabs, CUiState& uiState,
                             QWidget* parent)
    : CSkinnedWindow(layout, parent), uiState_(uiState), list_(this), closeButton_(this), scheduledTab_(this),
      recordedTab_(this), layout_(layout)
{
    list_.setObjectName(Name(listControl));
    closeButton_.setObjectName(Name(1047));
    scheduledTab_.setObjectName(Name(tabs.scheduled));
    recordedTab_.setObjectName(Name(tabs.recorded));
    // Clicking these buttons leaves the focus where it is. MakeAccessible later replaces this
    // policy so that Tab can reach them.
    for (CBmpButton* button : {&closeButton_, &scheduledTab_, &recordedTab_})
        button->setFocusPolicy(Qt::NoFocus);

    connect(&closeButton_, &QAbstractButton::clicked, this, &QWidget::hide);
    // The tab of the drawer already shown does nothing; each handler asks IsScheduleDrawer at
    // click time, since the virtual has no derived answer yet during this constructor.
    connect(&scheduledTab_, &QAbstractButton::clicked, this, [this] {
        if (!IsScheduleDrawer())
            emit OtherDrawerRequested();
    });
    connect(&recordedTab_, &QAbstractButton::clicked, this, [this] {
        if (IsScheduleDrawer())
            emit OtherDrawerRequested();
    });
}

// Recolours just the captions registered by StyleCaption, so one styled after this call has to
// wait for the next call to get its colours.
void CDrawerWindow::ApplyScheme(int scheme)
{
    ApplyColorScheme(scheme);
    for (CSkinLabel* caption : captions_)
        caption->SetTextColor(CaptionColorref(scheme)).SetPlate(CaptionPlateColorref(scheme));
}

void CDrawerWindow::PlaceOnScreen()
{
    SizeToBackground();
    // An attached drawer follows its owner's face and ignores the stored rectangle. If the parent
    // is not a skinned window, an empty rectangle is passed instead.
    if (IsAttached()) {
        const auto* owner = qobject_cast<const CSkinnedWindow*>(parentWidget());
        move(WindowDock::BesideTopLeft(owner ? owner->FaceRect() : QRect()));
        raise();
        return;
    }
    const ScreenPoint corner = DrawerTopLeft(uiState_.GetRecWindowPosition(), WindowDock::PrimaryWorkArea());
    move(corner.x, corner.y);
    raise();
}

// Walks the rows by index instead of using the list's own selection query, because that query does
// not promise top-to-bottom order.
std::vector<std::int32_t> CDrawerWindow::SelectedIds() const
{
    std::vector<std::int32_t> ids;
    for (int row = 0; row < list_.topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list_.topLevelItem(row);
        if (item->isSelected())
            ids.push_back(item->data(0, kEventIdRole).toInt());
    }
    return ids;
}

void CDrawerWindow::SortByColumn(int column)
{
    if (!ColumnSorts(column))
        return;
    // Sort keys are copied while the rows are still in the list, so position n in `fields` stands
    // for row n. The date key comes from RowStart, not from the displayed text.
    std::vector<SortFields> fields;
    for (int row = 0; row < list_.topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list_.topLevelItem(row);
        fields.push_back({item->text(0).toStdString(), RowStart(item->data(0, kEventIdRole).toInt()),
                          item->text(3).toStdString()});
    }
    // The result holds old row indices in their new sequence: {2, 0, 1} puts the former third row
    // first.
    const std::vector<std::size_t> order = SortOrder(column, fields);
    std::vector<QTreeWidgetItem*> items;
    // Taking an item also takes over its ownership, so `order` must name each index exactly once
    // for every row to return to the list.
    while (list_.topLevelItemCount() > 0)
        items.push_back(list_.takeTopLevelItem(0));
    for (std::size_t index : order)
        list_.addTopLevelItem(items[index]);
}

void CDrawerWindow::PlaceControls()
{
    // A place whose number matches no child is skipped. Searching direct children only keeps a
    // widget nested deeper from being moved by the same number.
    for (const ArtPlace& place : GetArtLayout(layout_)) {
        if (QWidget* control = findChild<QWidget*>(Name(place.control), Qt::FindDirectChildrenOnly))
            Place(control, place.x, place.y, place.width, place.height);
    }
}

void CDrawerWindow::SkinRoundButton(CBmpButton& button)
{
    if (IsLargeGui())
        button.SetSkin(Art::RoundButtonLarge, Art::RoundButtonPressedLarge, Art::None, Art::None,
                       Art::RoundButtonMaskLarge);
    else
        button.SetSkin(Art::RoundButton, Art::RoundButtonPressed, Art::None, Art::None, Art::RoundButtonMask);
}

void CDrawerWindow::SkinCloseButton()
{
    GrowWithWindow(closeButton_);
    closeButton_.SetSkin(Art::Close, Art::ClosePressed, Art::None, Art::None, Art::CloseMask);
}

void CDrawerWindow::StyleCaption(CSkinLabel& label)
{
    label.SetFontName(QStringLiteral("Arial")).SetFontSize(IsLargeGui() ? 14 : 10).SetTransparent(1);
    label.setAlignment(Qt::AlignCenter);
    // The list stores a bare pointer, so the label must live as long as the drawer keeps applying
    // schemes.
    captions_.push_back(&label);
}

void CDrawerWindow::SetUpList(const std::vector<const char*>& titles, const std::vector<int>& widths)
{
    list_.setRootIsDecorated(false);
    list_.setItemsExpandable(false);
    list_.setUniformRowHeights(true);
    list_.setSortingEnabled(false); // header clicks sort once, ascending, by our rules
    list_.setFrameShape(QFrame::NoFrame);
    list_.setColumnCount(static_cast<int>(titles.size()));
    QStringList labels;
    for (const char* title : titles)
        labels << QString::fromUtf8(title);
    list_.setHeaderLabels(labels);
    list_.header()->setSectionsClickable(true);
    list_.header()->setSectionsMovable(false);
    list_.header()->setStretchLastSection(false);
    list_.header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Columns beyond the end of `widths` keep the default width. The column count has to be set
    // before this loop.
    for (std::size_t i = 0; i < widths.size(); ++i)
        list_.setColumnWidth(static_cast<int>(i), ShownColumnWidth(widths[i], IsLargeGui()));

    const QColor paper = ColorFromColorref(kDialColorref);
    QPalette palette = list_.palette();
    palette.setColor(QPalette::Base, paper);
    palette.setColor(QPalette::Window, paper);
    palette.setColor(QPalette::Text, Qt::black);
    // The selection stays visible while another window has the focus.
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, highlight);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    list_.setPalette(palette);
    list_.setAutoFillBackground(true);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(IsLargeGui() ? 15 : 11);
    list_.setFont(font);
    // The unique connection lets this method run again without a header click sorting twice.
    connect(list_.header(), &QHeaderView::sectionClicked, this, &CDrawerWindow::SortByColumn,
            Qt::UniqueConnection);
}

// Cell texts are set before SpeakRowAsWhole joins them, and the id goes on column 0, where
// SelectedIds and SortByColumn look for it. The list owns the item once it is added.
void CDrawerWindow::AppendRow(std::int32_t id, const std::vector<std::string>& cells)
{
    auto* item = new QTreeWidgetItem;
    for (std::size_t i = 0; i < cells.size(); ++i)
        item->setText(static_cast<int>(i), QString::fromStdString(cells[i]));
    item->setData(0, kEventIdRole, id);
    SpeakRowAsWhole(*item);
    list_.addTopLevelItem(item);
}

void CDrawerWindow::LatchTabs()
{
    scheduledTab_.SetLatched(IsScheduleDrawer() ? 1 : 0);
    recordedTab_.SetLatched(IsScheduleDrawer() ? 0 : 1);
}

void CDrawerWindow::showEvent(QShowEvent* event)
{
    CSkinnedWindow::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; those must not move the drawer.
    if (!event->spontaneous()) {
        PlaceOnScreen();
        LatchTabs();
    }
}

// Both drawers keep one rectangle, so the other one opens where this was.
void CDrawerWindow::hideEvent(QHideEvent* event)
{
    // Minimising likewise arrives as a spontaneous hide and stores nothing; the rectangle is saved
    // when the program itself hides the drawer.
    CSkinnedWindow::hideEvent(event);
    // A drawer attached to the main window has no screen position of its
    // own; the one stored stays for the next session that can place it.
    if (!event->spontaneous() && !IsAttached())
        uiState_.SetRecWindowPosition(ToWindowRect(geometry()));
}

} // namespace korvo
