#pragma once

#include <QString>
#include <functional>

namespace korvo {

class CMainDlg;

// A short session driven through the window as a person would: tune by the
// slider, seek up, record ten seconds, write a screenshot into `screenshot`,
// print the paths of the screenshot and the recording, and exit.
std::function<void(CMainDlg&)> MakeDemoScript(const QString& screenshot);

} // namespace korvo
