#pragma once

#include <QDBusConnection>
#include <QObject>

namespace korvo {

class CMediaPlayerModel;
struct MediaPlayerProperties;

// The program's media-player interface on the session bus: the name
// org.mpris.MediaPlayer2.korvo, the object /org/mpris/MediaPlayer2 with
// both interfaces, and PropertiesChanged for every change the model
// reports. Without a session bus, or with the name taken, it stays silent.
class CMprisService final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.korvo";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

    CMprisService(CMediaPlayerModel& model, QDBusConnection bus);
    ~CMprisService() override;

    // Exports the object and takes the name; false when either fails.
    bool Register();
    bool IsRegistered() const { return registered_; }

private:
    void AnnounceChanges(const MediaPlayerProperties& before, const MediaPlayerProperties& now);

    CMediaPlayerModel& model_;
    QDBusConnection bus_;
    bool registered_ = false;
};

} // namespace korvo
