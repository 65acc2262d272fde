/*
 * Translates player snapshots into the maps that D-Bus clients receive: the Metadata of one state,
 * and the differences between two.
 */
#include "ui/desktop/MprisProperties.h"

#include <QDBusObjectPath>

namespace korvo::MprisProperties {

QVariantMap Metadata(const MediaPlayerProperties& properties)
{
    QVariantMap metadata;
    // Wrapped as QDBusObjectPath so that it travels as an object path; a plain QString would go
    // out as a D-Bus string.
    metadata.insert(QStringLiteral("mpris:trackid"),
                    QVariant::fromValue(QDBusObjectPath(QString::fromStdString(properties.trackId))));
    if (!properties.title.empty())
        metadata.insert(QStringLiteral("xesam:title"), QString::fromStdString(properties.title));
    return metadata;
}

QVariantMap ChangedPlayerProperties(const MediaPlayerProperties& before, const MediaPlayerProperties& now)
{
    QVariantMap changed;
    if (before.playbackStatus != now.playbackStatus)
        changed.insert(QStringLiteral("PlaybackStatus"), QString::fromStdString(now.playbackStatus));
    // Title and track id share one D-Bus property, so a change in either sends the whole map
    // again.
    if (before.title != now.title || before.trackId != now.trackId)
        changed.insert(QStringLiteral("Metadata"), Metadata(now));
    // Exact comparison is enough: the model derives the volume from whole slider positions, and
    // equal positions give equal doubles.
    if (before.volume != now.volume)
        changed.insert(QStringLiteral("Volume"), now.volume);
    // The names must match the Q_PROPERTY names in the player adaptor, by which clients know them.
    const auto flag = [&](const char* name, bool was, bool is) {
        if (was != is)
            changed.insert(QString::fromLatin1(name), is);
    };
    flag("CanPlay", before.canPlay, now.canPlay);
    flag("CanPause", before.canPause, now.canPause);
    flag("CanGoNext", before.canGoNext, now.canGoNext);
    flag("CanGoPrevious", before.canGoPrevious, now.canGoPrevious);
    return changed;
}

} // namespace korvo::MprisProperties
