#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusVariant>
#include <QVariantMap>

namespace korvo {

// org.freedesktop.DBus.Properties of the media-player object, answered here
// instead of by Qt's own handler, which converts a value of another type
// (a string "0.5" becomes a volume) or answers InternalError. Get, GetAll and
// Set reach the properties of the object's other adaptors; Set takes only a
// value of the property's own D-Bus type and refuses anything else with
// org.freedesktop.DBus.Error.InvalidArgs.
class CMprisPropertiesAdaptor final : public QDBusAbstractAdaptor, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
    // Qt lists the standard Properties interface itself: a blank description
    // keeps it from appearing twice.
    Q_CLASSINFO("D-Bus Introspection", " ")
public:
    explicit CMprisPropertiesAdaptor(QObject* parent);

public slots:
    QDBusVariant Get(const QString& interface, const QString& name);
    QVariantMap GetAll(const QString& interface);
    void Set(const QString& interface, const QString& name, const QDBusVariant& value);

private:
    // The adaptor of the object that serves `interface` (any, when empty)
    // and has a property `name`; null when none has.
    QDBusAbstractAdaptor* FindOwner(const QString& interface, const QByteArray& name) const;
};

} // namespace korvo
