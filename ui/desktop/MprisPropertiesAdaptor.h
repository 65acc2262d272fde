#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

namespace korvo {

// org.freedesktop.DBus.Properties of the media-player object, answered here
// instead of by Qt's own handler, which converts a value of another type
// (a string "0.5" becomes a volume) or answers InternalError. Get, GetAll and
// Set reach the properties of the object's other adaptors; Set takes only a
// value of the property's own D-Bus type and refuses anything else with
// org.freedesktop.DBus.Error.InvalidArgs.
class CMprisPropertiesAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
    // Qt lists the standard Properties interface itself: a blank description
    // keeps it from appearing twice.
    Q_CLASSINFO("D-Bus Introspection", " ")
public:
    CMprisPropertiesAdaptor(QObject* parent, QDBusConnection bus);

public slots:
    QDBusVariant Get(const QString& interface, const QString& name, const QDBusMessage& message);
    QVariantMap GetAll(const QString& interface);
    void Set(const QString& interface, const QString& name, const QDBusVariant& value,
             const QDBusMessage& message);

private:
    // Answers `message` with an error instead of its reply.
    void Refuse(const QDBusMessage& message, QDBusError::ErrorType type, const QString& text);
    // The adaptor of the object that serves `interface` (any, when empty)
    // and has a property `name`; null when none has.
    QDBusAbstractAdaptor* FindOwner(const QString& interface, const QByteArray& name) const;

    QDBusConnection bus_;
};

} // namespace korvo
