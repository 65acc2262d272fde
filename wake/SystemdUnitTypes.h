/*
 * Gives C++ shapes to the nested structures in a systemd manager call, so a caller can fill plain
 * structs and hand them to QtDBus inside a QVariant. RegisterUnitTypes has to run before the first
 * message that carries one, because QtDBus finds the stream operators through that registration.
 */
#pragma once

#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The structures systemd's StartTransientUnit takes, as QtDBus marshals them.
namespace korvo::wake {

struct UnitProperty { // (sv)
    QString name;
    QDBusVariant value;
};
using UnitProperties = QList<UnitProperty>; // a(sv)

struct AuxUnit { // (sa(sv))
    QString name;
    UnitProperties properties;
};
using AuxUnits = QList<AuxUnit>;

struct ExecCommand { // (sasb)
    QString path;
    QStringList argv;
    bool ignoreFailure = false;
};
using ExecCommands = QList<ExecCommand>;

struct CalendarTimer { // (ss)
    QString base;
    QString expression;
};
using CalendarTimers = QList<CalendarTimer>;

// Both operators of a pair have to walk the fields in signature order, since D-Bus data carries no
// field names.
QDBusArgument& operator<<(QDBusArgument& argument, const UnitProperty& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, UnitProperty& value);
QDBusArgument& operator<<(QDBusArgument& argument, const AuxUnit& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, AuxUnit& value);
QDBusArgument& operator<<(QDBusArgument& argument, const ExecCommand& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, ExecCommand& value);
QDBusArgument& operator<<(QDBusArgument& argument, const CalendarTimer& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, CalendarTimer& value);

// Registers the types above with QtDBus; safe to call more than once.
void RegisterUnitTypes();

} // namespace korvo::wake

// The macro has to stand at global scope; a QList of a declared type needs no declaration of its
// own.
Q_DECLARE_METATYPE(korvo::wake::UnitProperty)
Q_DECLARE_METATYPE(korvo::wake::AuxUnit)
Q_DECLARE_METATYPE(korvo::wake::ExecCommand)
Q_DECLARE_METATYPE(korvo::wake::CalendarTimer)
