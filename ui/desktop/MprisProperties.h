#pragma once

#include "ui/desktop/MediaPlayerModel.h"

#include <QStringList>
#include <QVariantMap>

namespace korvo::MprisProperties {

// The player's Metadata map: mpris:trackid (an object path) and, when
// something plays, xesam:title.
QVariantMap Metadata(const MediaPlayerProperties& properties);

// The player interface's properties that differ between two states, with
// their new values, as PropertiesChanged carries them.
QVariantMap ChangedPlayerProperties(const MediaPlayerProperties& before, const MediaPlayerProperties& now);

} // namespace korvo::MprisProperties
