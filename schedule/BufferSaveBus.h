#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <cstdint>
#include <string>

namespace korvo {

class CBufferSaver;

// "Save what I just heard" on the session bus, for the user's own programs:
// a running Korvo window or `korvoctl listen`/`run` answers
//
//   org.korvo.Korvo1 /org/korvo/Korvo1 org.korvo.TimeShift1
//     Save(i seconds, b keepRecording) -> (s path, i seconds, b shortened, s message)
//         seconds: the last this many seconds of the time-shift buffer,
//         0 for all it holds; 1 to 86400.
//     Stop() -> (s message)   ends "keep recording"
//
// A refused call gets the error Invalid (an argument out of range or of
// the wrong type; the message names it) or Failed (the message says why,
// e.g. time shift is off). The session bus lets only the user's own
// processes call.
namespace bus {
inline constexpr const char* kService = "org.korvo.Korvo1";
inline constexpr const char* kPath = "/org/korvo/Korvo1";
inline constexpr const char* kInterface = "org.korvo.TimeShift1";
inline constexpr const char* kSave = "Save";
inline constexpr const char* kStop = "Stop";
inline constexpr const char* kErrorInvalid = "org.korvo.Korvo1.Error.Invalid";
inline constexpr const char* kErrorFailed = "org.korvo.Korvo1.Error.Failed";
inline constexpr std::int64_t kMaxSaveSeconds = 24 * 60 * 60;
} // namespace bus

// The service side, on the thread that made it (the UI thread, where the
// saver lives): calls arrive on the bus's thread and are answered from here.
class CBufferSaveService final : public QDBusVirtualObject {
public:
    CBufferSaveService(CBufferSaver& saver, QDBusConnection connection = QDBusConnection::sessionBus());
    ~CBufferSaveService() override;

    // Takes the bus name and serves the object; false, with the reason,
    // when there is no session bus or another program holds the name.
    bool Register(std::string* error);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusMessage Answer(const QDBusMessage& call);

    CBufferSaver& saver_;
    QDBusConnection connection_;
    bool registered_ = false;
};

// The client side (korvoctl save): one call to a running program.
struct BufferSaveCall {
    bool ok = false;
    std::string error;   // the D-Bus error name when not ok
    std::string message; // the answer's message, or the error's
    std::string path;
    std::int64_t seconds = 0;
    bool shortened = false;
};
BufferSaveCall CallBufferSave(std::int64_t seconds, bool keepRecording,
                              QDBusConnection connection = QDBusConnection::sessionBus());
BufferSaveCall CallBufferSaveStop(QDBusConnection connection = QDBusConnection::sessionBus());

} // namespace korvo
