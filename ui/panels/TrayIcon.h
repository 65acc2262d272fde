#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <string>

class QIcon;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace korvo {

// Mouse actions on the tray icon, as the owner window hears of them.
enum class TrayMouse {
    LeftButtonDown,  // a click (the owner opens its window)
    LeftDoubleClick, // opens the window through "Open Window"
    RightButtonUp,   // shows the menu
    Other,
};

// The program's icon in the desktop's notification area: its tip follows the
// status line, a double click opens the window, the right button shows
// "Open Window" (default, bold) and "Exit". Without a tray host on the
// desktop nothing is shown and nothing fails; when a tray host starts (or
// restarts) the icon shows up in it.
class CTrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr int kTrayIconId = 132; // icon, tip and menu
    static constexpr int kOpenWindowCommand = 32779;
    static constexpr int kExitCommand = 57665;
    static constexpr int kMaxTipLength = 127; // characters kept of a tip

    explicit CTrayIcon(int id = kTrayIconId, QObject* parent = nullptr);
    ~CTrayIcon() override; // removes the icon

    // The window that hears of mouse actions (Notification) and owns the menu.
    void SetNotificationWnd(QWidget* window);

    // `id` 0 removes the icon; any other shows the program's icon (the tip
    // is that number's string, which the program does not have: empty).
    // True when the icon is in a tray now, or was already absent.
    bool SetIcon(int id);
    // Shows `icon` (none: removes the icon) with `tip` when given.
    bool SetIcon(const QIcon* icon, const std::string* tip);
    // The tip shown over the icon, cut to 127 characters; empty clears it.
    bool SetTooltip(const std::string& text);

    // What the owner passes on after its own handling of a mouse action:
    // the double click sends "Open Window", the right button shows the menu.
    // False when `id` is not this icon's or the action means nothing here.
    virtual bool OnTrayNotification(int id, TrayMouse message);

    bool IsShown() const { return shown_; }
    QString Tooltip() const;
    QMenu* Menu() const { return menu_; }
    QSystemTrayIcon* TrayIcon() const { return tray_; }
    // True when the desktop offers a notification area at all.
    static bool IsTrayAvailable();

signals:
    // A mouse action on the icon, emitted while a notification window is set.
    void Notification(int id, korvo::TrayMouse message);
    // A command for the owner window: kOpenWindowCommand or kExitCommand.
    void Command(int command);

private:
    void BuildMenu();
    void StoreTip(const std::string& text);

    int id_;
    QSystemTrayIcon* tray_;
    QMenu* menu_;
    QPointer<QWidget> window_;
    QString tip_;
    bool shown_ = false;
};

} // namespace korvo
