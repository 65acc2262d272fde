#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <string>

namespace korvo::wake {

// The privileged wake helper's one object on the system bus. Its one method,
// SetWakeAlarm(x alarm), writes a validated time to the RTC wake alarm for a
// caller that polkit authorises, and nothing else: every other input gets an
// error reply and changes nothing. Announces Idle once no call has come for
// the idle time, so the program ends until the bus starts it again.
class WakeHelperService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.korvo.WakeHelper1")
public:
    WakeHelperService(QDBusConnection bus, std::string alarmPath, std::chrono::milliseconds idle,
                      QObject* parent = nullptr);

    // Registers the object and takes the bus name; false when either fails.
    bool Start();

public slots:
    void SetWakeAlarm(qint64 alarm);

signals:
    void Idle();

private:
    // Asks polkit whether the calling connection may set the alarm, without
    // interaction: only the active local session is allowed.
    bool IsAuthorized(const QString& caller, QString& why);

    QDBusConnection bus_;
    std::string alarmPath_;
    QTimer idle_;
};

} // namespace korvo::wake
