#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace korvo {

// Qt's accessibility interfaces for the skinned widgets, so screen readers
// see the skin as ordinary controls: a skinned window is a window named by
// its title, a CSkinSlider a slider whose value is read out as its owner's
// text ("98.7 FM", "volume 60 %"), a live CSkinLabel a status bar whose
// changes are announced, a CBmpButton a button (checkable when it latches)
// whose one action is a click.
//
// Installed once per process by the skinned widgets' constructors.
void InstallSkinAccessibility();

// The factory itself (for QAccessible::installFactory).
QAccessibleInterface* SkinAccessibleFactory(const QString& className, QObject* object);

} // namespace korvo
