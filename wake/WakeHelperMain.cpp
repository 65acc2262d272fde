// korvo-wake-helper: started by the system bus on demand, sets the RTC wake
// alarm for the active local session, and ends when idle.
#include "wake/WakeHelperNames.h"
#include "wake/WakeHelperService.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <chrono>
#include <cstdio>

namespace {

constexpr std::chrono::milliseconds kDefaultIdle{30000};

// Options for the tests only; the installed activation file passes none.
struct Options {
    std::string alarmPath = korvo::wake::kRtcWakeAlarm;
    std::chrono::milliseconds idle = kDefaultIdle;
};

// Reads name and value pairs after the program name at index 0: "--idle-exit-ms 500" is taken at i
// = 1 and 2 and sets 500 ms. An unknown name or a missing value rejects the whole command line.
bool ParseOptions(const QStringList& arguments, Options& options)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        if (i + 1 >= arguments.size())
            return false;
        const QString& value = arguments[++i];
        // An empty path matches neither option branch and ends in the refusal below.
        if (name == QStringLiteral("--alarm-file") && !value.isEmpty()) {
            options.alarmPath = value.toStdString();
        } else if (name == QStringLiteral("--idle-exit-ms")) {
            bool ok = false;
            const int ms = value.toInt(&ok);
            // `ok` is false for text such as "5s" and for numbers beyond int. An interval of 0
            // would end the helper as soon as its event loop ran.
            if (!ok || ms <= 0)
                return false;
            options.idle = std::chrono::milliseconds(ms);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

// Returns 2 for bad arguments and 1 when the bus or the name cannot be had.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Options options;
    if (!ParseOptions(QCoreApplication::arguments(), options)) {
        std::fprintf(stderr, "usage: korvo-wake-helper (started by the system bus; takes no arguments)\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "korvo-wake-helper: no system bus\n");
        return 1;
    }
    korvo::wake::WakeHelperService service(bus, options.alarmPath, options.idle);
    if (!service.Start()) {
        std::fprintf(stderr, "korvo-wake-helper: cannot take %s on the system bus\n",
                     korvo::wake::kHelperService);
        return 1;
    }
    // Connecting after Start loses no signal, as the idle timer can fire only once exec runs the
    // event loop.
    QObject::connect(&service, &korvo::wake::WakeHelperService::Idle, &application, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
