/*
 * Puts the model on a D-Bus connection: it hangs three adaptors on itself, exports itself as the
 * object, takes the service name and sends PropertiesChanged. Changes come from the model through
 * onChanged, which the service holds from construction to destruction. The model must therefore
 * outlive the service.
 */
#include "ui/desktop/MprisService.h"

#include "ui/desktop/MediaPlayerModel.h"
#include "ui/desktop/MprisAdaptors.h"
#include "ui/desktop/MprisProperties.h"
#include "ui/desktop/MprisPropertiesAdaptor.h"

#include <QDBusMessage>

namespace korvo {

CMprisService::CMprisService(CMediaPlayerModel& model, QDBusConnection bus)
    : model_(model), bus_(std::move(bus))
{
    // The adaptors belong to this object as their Qt parent, so nothing here deletes them.
    new CMprisRootAdaptor(this, model_);
    new CMprisPlayerAdaptor(this, model_);
    new CMprisPropertiesAdaptor(this, bus_);
    model_.onChanged = [this](const MediaPlayerProperties& before, const MediaPlayerProperties& now) {
        AnnounceChanges(before, now);
    };
}

CMprisService::~CMprisService()
{
    // The callback captures this and would dangle in the longer-lived model.
    model_.onChanged = nullptr;
    if (registered_) {
        bus_.unregisterService(QString::fromLatin1(kServiceName));
        bus_.unregisterObject(QString::fromLatin1(kObjectPath));
    }
}

bool CMprisService::Register()
{
    if (registered_)
        return true;
    // The object comes before the name, so a client that sees the name appear finds the object
    // already there.
    if (!bus_.isConnected() || !bus_.registerObject(QString::fromLatin1(kObjectPath), this))
        return false;
    if (!bus_.registerService(QString::fromLatin1(kServiceName))) {
        // Undoes the export, so a failed call leaves nothing behind and Register can be tried
        // again.
        bus_.unregisterObject(QString::fromLatin1(kObjectPath));
        return false;
    }
    registered_ = true;
    return true;
}

void CMprisService::AnnounceChanges(const MediaPlayerProperties& before, const MediaPlayerProperties& now)
{
    const QVariantMap changed = MprisProperties::ChangedPlayerProperties(before, now);
    if (!registered_ || changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The last argument lists properties changed without a value; it is empty because each new
    // value is sent along.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    bus_.send(signal);
}

} // namespace korvo
