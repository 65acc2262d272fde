#pragma once

#include "core/QuitSignals.h"

#include <functional>

class QObject;

namespace korvo {

// Ends every open modal dialog as its Cancel (or Escape) would, then calls
// `exit` on `context`'s thread once no modal dialog is left open: a quit
// signal while a message or a dialog is open ends the program as cleanly as
// the Exit command, never from inside the dialog.
void ExitOutsideModalDialogs(QObject* context, std::function<void()> exit);

} // namespace korvo
