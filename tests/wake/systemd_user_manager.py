'''A stand-in for the user's systemd manager, enough for wake timers.

Keeps the transient timers started through StartTransientUnit, lists them
by pattern and stops them. Parameters: "version" (the Version property) and
"refusal" (a D-Bus error name StartTransientUnit answers with, as a manager
that does not take a property does). Mock methods: Timers() lists what is
armed as (name, calendar, wake_system, service_exec).
'''

import fnmatch

import dbus

from dbusmock import MOCK_IFACE

BUS_NAME = 'org.freedesktop.systemd1'
MAIN_OBJ = '/org/freedesktop/systemd1'
MAIN_IFACE = 'org.freedesktop.systemd1.Manager'
SYSTEM_BUS = True


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({'Version': parameters.get('version', '255.4-1')},
                                                   signature='sv'))
    mock.refusal = parameters.get('refusal', '')
    mock.timers = {}
    mock.next_job = 1


def _job(self):
    self.next_job += 1
    return dbus.ObjectPath(f'{MAIN_OBJ}/job/{self.next_job}')


@dbus.service.method(MAIN_IFACE, in_signature='ssa(sv)a(sa(sv))', out_signature='o')
def StartTransientUnit(self, name, _mode, properties, aux):
    if self.refusal:
        raise dbus.exceptions.DBusException('Cannot set property WakeSystem, or unknown property.',
                                            name=self.refusal)
    if name in self.timers:
        raise dbus.exceptions.DBusException(f'Unit {name} already exists.',
                                            name='org.freedesktop.systemd1.UnitExists')
    props = dict(properties)
    calendar = ''.join(when for base, when in props.get('TimersCalendar', []) if base == 'OnCalendar')
    service_exec = ''
    for aux_name, aux_properties in aux:
        if aux_name == name[:-len('.timer')] + '.service':
            for path, _argv, _ignore in dict(aux_properties).get('ExecStart', []):
                service_exec = str(path)
    self.timers[str(name)] = (calendar, bool(props.get('WakeSystem', False)), service_exec)
    return _job(self)


@dbus.service.method(MAIN_IFACE, in_signature='ss', out_signature='o')
def StopUnit(self, name, _mode):
    if str(name) not in self.timers:
        raise dbus.exceptions.DBusException(f'Unit {name} not loaded.',
                                            name='org.freedesktop.systemd1.NoSuchUnit')
    del self.timers[str(name)]
    return _job(self)


@dbus.service.method(MAIN_IFACE, in_signature='asas', out_signature='a(ssssssouso)')
def ListUnitsByPatterns(self, states, patterns):
    units = []
    for name in sorted(self.timers):
        if patterns and not any(fnmatch.fnmatchcase(name, p) for p in patterns):
            continue
        if states and 'active' not in states:
            continue
        units.append((name, 'Korvo wake-up', 'loaded', 'active', 'waiting', '',
                      dbus.ObjectPath(f'{MAIN_OBJ}/unit/x'), dbus.UInt32(0), '', dbus.ObjectPath('/')))
    return dbus.Array(units, signature='(ssssssouso)')


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='a(ssbs)')
def Timers(self):
    return dbus.Array([(name, c, w, e) for name, (c, w, e) in sorted(self.timers.items())],
                      signature='(ssbs)')
