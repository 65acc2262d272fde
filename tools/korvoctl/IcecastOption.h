#pragma once

#include <optional>
#include <string>

namespace korvo {
class CRadioController;
}

namespace korvo::ctl {

// The password for an Icecast relay, never from the command line: the
// KORVO_ICECAST_PASSWORD environment variable, else the first line of
// standard input when that is not a terminal, else the stored one (the
// IcecastPassword file), else a prompt on the terminal without echo. None
// when there is no way to get one.
std::optional<std::string> ReadIcecastPassword(std::string& source);

// Sets up `controller`'s relay to `url` for this run: the URL checked, the
// password read, the connection's changes printed as they happen. `save`
// keeps both for later broadcasts, the window's too: the URL as the
// IcecastUrl preference, the password in its own file. 0, or the exit code after a message.
int SetUpIcecastRelay(CRadioController& controller, const std::string& url, bool save);

} // namespace korvo::ctl
