/*
 * Answers property reads and writes for the sibling adaptors under the same parent object, using
 * Qt's meta-object data instead of a table of its own. FindOwner picks the adaptor by interface
 * and property name, and PropertyOf then gives access to the value. Refusals go out through Refuse
 * as D-Bus errors. The parent must exist, since each lookup walks its children.
 */
#include "ui/desktop/MprisPropertiesAdaptor.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QMetaClassInfo>
#include <QMetaProperty>
#include <utility>

namespace korvo {
namespace {

QString InterfaceOf(const QObject& adaptor)
{
    const QMetaObject* meta = adaptor.metaObject();
    const int index = meta->indexOfClassInfo("D-Bus Interface");
    return index < 0 ? QString() : QString::fromLatin1(meta->classInfo(index).value());
}

// The property `name` an adaptor declares itself (not QObject's own).
QMetaProperty PropertyOf(const QObject& adaptor, const QByteArray& name)
{
    const QMetaObject* meta = adaptor.metaObject();
    // An unknown name gives -1 and an inherited one such as objectName an index below the offset;
    // both end as an invalid QMetaProperty.
    const int index = meta->indexOfProperty(name.constData());
    return index >= meta->propertyOffset() ? meta->property(index) : QMetaProperty();
}

} // namespace

CMprisPropertiesAdaptor::CMprisPropertiesAdaptor(QObject* parent, QDBusConnection bus)
    : QDBusAbstractAdaptor(parent), bus_(std::move(bus))
{
}

void CMprisPropertiesAdaptor::Refuse(const QDBusMessage& message, QDBusError::ErrorType type,
                                     const QString& text)
{
    // Marking the reply as delayed stops Qt from sending the slot's own return value, so the
    // caller gets the error as its one answer.
    message.setDelayedReply(true);
    bus_.send(message.createErrorReply(type, text));
}

QDBusAbstractAdaptor* CMprisPropertiesAdaptor::FindOwner(const QString& interface,
                                                         const QByteArray& name) const
{
    for (QObject* child : parent()->children()) {
        auto* adaptor = qobject_cast<QDBusAbstractAdaptor*>(child);
        // Skips children that are no adaptors, this adaptor itself, and other interfaces. An empty
        // interface name matches any, and then the first child with the property wins.
        if (!adaptor || adaptor == this || (!interface.isEmpty() && InterfaceOf(*adaptor) != interface))
            continue;
        if (PropertyOf(*adaptor, name).isValid())
            return adaptor;
    }
    return nullptr;
}

QDBusVariant CMprisPropertiesAdaptor::Get(const QString& interface, const QString& name,
                                          const QDBusMessage& message)
{
    const QByteArray property = name.toUtf8();
    QDBusAbstractAdaptor* owner = FindOwner(interface, property);
    if (!owner) {
        Refuse(message, QDBusError::UnknownProperty,
               QStringLiteral("No property %1 in %2").arg(name, interface));
        return {};
    }
    return QDBusVariant(PropertyOf(*owner, property).read(owner));
}

// An interface no sibling serves yields an empty map, not an error. With an empty name the
// properties of all siblings are merged.
QVariantMap CMprisPropertiesAdaptor::GetAll(const QString& interface)
{
    QVariantMap all;
    for (QObject* child : parent()->children()) {
        auto* adaptor = qobject_cast<QDBusAbstractAdaptor*>(child);
        if (!adaptor || adaptor == this || (!interface.isEmpty() && InterfaceOf(*adaptor) != interface))
            continue;
        const QMetaObject* meta = adaptor->metaObject();
        // Starting at the offset leaves out objectName, which belongs to QObject.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            all.insert(QString::fromLatin1(meta->property(i).name()), meta->property(i).read(adaptor));
    }
    return all;
}

void CMprisPropertiesAdaptor::Set(const QString& interface, const QString& name, const QDBusVariant& value,
                                  const QDBusMessage& message)
{
    const QByteArray property = name.toUtf8();
    QDBusAbstractAdaptor* owner = FindOwner(interface, property);
    if (!owner) {
        Refuse(message, QDBusError::UnknownProperty,
               QStringLiteral("No property %1 in %2").arg(name, interface));
        return;
    }
    QMetaProperty target = PropertyOf(*owner, property);
    // The checks run from unknown to read-only to wrong type, so a string sent to CanPlay is
    // refused as read-only, not for its type.
    if (!target.isWritable()) {
        Refuse(message, QDBusError::PropertyReadOnly, QStringLiteral("%1 is read-only").arg(name));
        return;
    }
    const QVariant given = value.variant();
    // QMetaProperty::write would convert where it can, so the types are compared first. Volume is
    // a double: the string "0.5" and the integer 1 are both refused.
    if (given.metaType() != target.metaType()) {
        Refuse(
            message, QDBusError::InvalidArgs,
            QStringLiteral("%1 takes a value of type %2").arg(name, QString::fromLatin1(target.typeName())));
        return;
    }
    // Runs the adaptor's own setter; for Volume that leads to the model, whose Refresh reports the
    // change.
    target.write(owner, given);
}

} // namespace korvo
