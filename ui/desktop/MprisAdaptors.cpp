/*
 * Passes calls arriving on the two media-player D-Bus interfaces to the shared CMediaPlayerModel
 * and keeps no player state of its own. Each property read here takes a fresh snapshot with
 * Current(), so it is right even when a change has not been announced yet. Commands go straight to
 * the model, which decides whether they can be carried out.
 */
#include "ui/desktop/MprisAdaptors.h"

#include "ui/desktop/MediaPlayerModel.h"
#include "ui/desktop/MprisProperties.h"

namespace korvo {

CMprisRootAdaptor::CMprisRootAdaptor(QObject* parent, CMediaPlayerModel& model)
    : QDBusAbstractAdaptor(parent), model_(model)
{
}

void CMprisRootAdaptor::Raise()
{
    model_.Raise();
}

void CMprisRootAdaptor::Quit()
{
    model_.Quit();
}

CMprisPlayerAdaptor::CMprisPlayerAdaptor(QObject* parent, CMediaPlayerModel& model)
    : QDBusAbstractAdaptor(parent), model_(model)
{
}

// The const covers only the adaptor: model_ is a reference, so the non-const Current() can be
// called and may clear an outdated pause.
QString CMprisPlayerAdaptor::PlaybackStatus() const
{
    return QString::fromStdString(model_.Current().playbackStatus);
}

QVariantMap CMprisPlayerAdaptor::Metadata() const
{
    return MprisProperties::Metadata(model_.Current());
}

double CMprisPlayerAdaptor::Volume() const
{
    return model_.Current().volume;
}

void CMprisPlayerAdaptor::SetVolume(double level)
{
    model_.SetVolume(level);
}

bool CMprisPlayerAdaptor::CanGoNext() const
{
    return model_.Current().canGoNext;
}

bool CMprisPlayerAdaptor::CanGoPrevious() const
{
    return model_.Current().canGoPrevious;
}

bool CMprisPlayerAdaptor::CanPlay() const
{
    return model_.Current().canPlay;
}

bool CMprisPlayerAdaptor::CanPause() const
{
    return model_.Current().canPause;
}

void CMprisPlayerAdaptor::Next()
{
    model_.Next();
}

void CMprisPlayerAdaptor::Previous()
{
    model_.Previous();
}

void CMprisPlayerAdaptor::Pause()
{
    model_.Pause();
}

void CMprisPlayerAdaptor::PlayPause()
{
    model_.PlayPause();
}

// Radio cannot be stopped from outside: the window closes it when it goes
// to the notification area. Nothing to do, as for a refused command.
void CMprisPlayerAdaptor::Stop() {}

void CMprisPlayerAdaptor::Play()
{
    model_.Play();
}

// Seeking is not offered (CanSeek is false).
void CMprisPlayerAdaptor::Seek(qlonglong) {}
void CMprisPlayerAdaptor::SetPosition(const QDBusObjectPath&, qlonglong) {}
// The root adaptor lists no URI schemes and no MIME types, so there is nothing a client could
// expect to open.
void CMprisPlayerAdaptor::OpenUri(const QString&) {}

} // namespace korvo
