#include "ui/skin/SkinAccessible.h"

#include "ui/skin/BmpButton.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinSlider.h"
#include "ui/skin/SkinnedWindow.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMenu>
#include <mutex>

namespace korvo {
namespace {

// The menus open for `window`: its own pop-ups, and for the application's
// own window (one without an owner) the pop-ups of no window, such as the
// notification-area menu. Qt lists pop-ups nowhere in the tree by itself.
QList<QMenu*> OpenMenusOf(const QWidget* window)
{
    QList<QMenu*> menus;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(top);
        if (!menu || !menu->isVisible())
            continue;
        const QWidget* owner = menu->parentWidget() ? menu->parentWidget()->window() : nullptr;
        if (owner == window || (!owner && !window->parentWidget()))
            menus.append(menu);
    }
    return menus;
}

// A skinned window: a frame named by its title (or its accessible name),
// holding its controls and the menus open for it.
class SkinnedWindowAccessible : public QAccessibleWidget {
public:
    explicit SkinnedWindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return QAccessibleWidget::childCount() + OpenMenusOf(widget()).size(); }

    QAccessibleInterface* child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        const QList<QMenu*> menus = OpenMenusOf(widget());
        return index - own < menus.size() ? QAccessible::queryAccessibleInterface(menus[index - own])
                                          : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int own = QAccessibleWidget::indexOfChild(child);
        if (own >= 0 || !child)
            return own;
        const int menu = OpenMenusOf(widget()).indexOf(qobject_cast<QMenu*>(child->object()));
        return menu < 0 ? -1 : QAccessibleWidget::childCount() + menu;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? widget()->windowTitle() : name;
        }
        return QAccessibleWidget::text(t);
    }
};

// A skinned button: pressing it through the screen reader is a click, also
// for a latch, whose owner decides what the click does (a toggle would flip
// the latch behind its owner's back).
class SkinButtonAccessible : public QAccessibleWidget {
public:
    explicit SkinButtonAccessible(CBmpButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    // A latch reads as a check box with its state, as Qt's own checkable
    // buttons do.
    QAccessible::Role role() const override
    {
        return Button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = Button()->isCheckable();
        state.checked = Button()->isChecked();
        state.pressed = Button()->isDown();
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Button()->text();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return widget()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction() && widget()->isEnabled())
            Button()->animateClick(); // a queued click: a dialog it opens does not hold up the reader
    }

private:
    CBmpButton* Button() const { return static_cast<CBmpButton*>(widget()); }
};

// A skinned slider: its position as a number and as its owner's words.
class SkinSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SkinSliderAccessible(CSkinSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value ||
            (t == QAccessible::Description && widget()->accessibleDescription().isEmpty()))
            return Slider()->ValueText();
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return Slider()->value(); }
    void setCurrentValue(const QVariant& value) override { Slider()->SetPositionAsUser(value.toInt()); }
    QVariant maximumValue() const override { return Slider()->maximum(); }
    QVariant minimumValue() const override { return Slider()->minimum(); }
    QVariant minimumStepSize() const override { return Slider()->singleStep(); }

private:
    CSkinSlider* Slider() const { return static_cast<CSkinSlider*>(widget()); }
};

// A skinned label: static text, or the status bar of a live region, named by
// what it shows.
class SkinLabelAccessible : public QAccessibleWidget {
public:
    explicit SkinLabelAccessible(CSkinLabel* label) : QAccessibleWidget(label) {}

    QAccessible::Role role() const override
    {
        return Label()->IsLiveRegion() ? QAccessible::StatusBar : QAccessible::StaticText;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? Label()->text() : name;
        }
        return QAccessibleWidget::text(t);
    }

private:
    CSkinLabel* Label() const { return static_cast<CSkinLabel*>(widget()); }
};

} // namespace

QAccessibleInterface* SkinAccessibleFactory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (className == QLatin1String("korvo::CBmpButton"))
        return new SkinButtonAccessible(static_cast<CBmpButton*>(widget));
    if (className == QLatin1String("korvo::CSkinSlider"))
        return new SkinSliderAccessible(static_cast<CSkinSlider*>(widget));
    if (className == QLatin1String("korvo::CSkinLabel"))
        return new SkinLabelAccessible(static_cast<CSkinLabel*>(widget));
    if (className == QLatin1String("korvo::CSkinnedWindow"))
        return new SkinnedWindowAccessible(widget);
    return nullptr;
}

void InstallSkinAccessibility()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(&SkinAccessibleFactory); });
}

} // namespace korvo
