/*
 * Teaches QtDBus to write and read the structures used to describe systemd units. Each type has a
 * pair of stream operators, and RegisterUnitTypes makes them known to the meta-type system. The
 * order of fields inside an operator is the wire format, so both operators of a pair must keep the
 * same order.
 */
#include "wake/SystemdUnitTypes.h"

#include <QDBusMetaType>

namespace korvo::wake {

QDBusArgument& operator<<(QDBusArgument& argument, const UnitProperty& value)
{
    // The begin and end calls make the fields one D-Bus structure; without them they would be
    // written as separate values.
    argument.beginStructure();
    argument << value.name << value.value;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, UnitProperty& value)
{
    argument.beginStructure();
    // Values can only be taken in the order they were sent, so name comes before value here as
    // well.
    argument >> value.name >> value.value;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const AuxUnit& value)
{
    argument.beginStructure();
    // The properties are a nested list whose elements go through the UnitProperty operator above.
    argument << value.name << value.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, AuxUnit& value)
{
    argument.beginStructure();
    argument >> value.name >> value.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const ExecCommand& value)
{
    argument.beginStructure();
    // D-Bus matches by position, not by name: path first, then the arguments, then the failure
    // flag.
    argument << value.path << value.argv << value.ignoreFailure;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ExecCommand& value)
{
    argument.beginStructure();
    argument >> value.path >> value.argv >> value.ignoreFailure;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const CalendarTimer& value)
{
    argument.beginStructure();
    // The base goes ahead of the expression; swapping them would change their meaning for the
    // receiver.
    argument << value.base << value.expression;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, CalendarTimer& value)
{
    argument.beginStructure();
    argument >> value.base >> value.expression;
    argument.endStructure();
    return argument;
}

// Has to run before any of these types is put into a D-Bus message or read from one, since QtDBus
// cannot marshal an unregistered type. The list types are registered beside their elements because
// each is a type of its own with its own signature.
void RegisterUnitTypes()
{
    qDBusRegisterMetaType<UnitProperty>();
    qDBusRegisterMetaType<UnitProperties>();
    qDBusRegisterMetaType<AuxUnit>();
    qDBusRegisterMetaType<AuxUnits>();
    qDBusRegisterMetaType<ExecCommand>();
    qDBusRegisterMetaType<ExecCommands>();
    qDBusRegisterMetaType<CalendarTimer>();
    qDBusRegisterMetaType<CalendarTimers>();
}

} // namespace korvo::wake
