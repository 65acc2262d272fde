/*
 * Gets the source password for an Icecast relay and hands it with the parsed target to the radio
 * controller. The sources are tried in a fixed order, and each is consulted only when those before
 * it gave nothing. The URL is parsed before the password is sought, so a bad URL never leads to a
 * prompt.
 */
#include "tools/korvoctl/IcecastOption.h"

#include "app/RadioController.h"
#include "settings/SecretFile.h"
#include "tools/korvoctl/Context.h"
#include "tools/korvoctl/Output.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace korvo::ctl {
namespace {

std::string WithoutLineEnd(std::string line)
{
    // Takes off a trailing "\r" as well, which getline leaves on input with Windows line ends.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// Asks on the terminal itself with echo off, so the password shows neither
// on the screen nor in a scrollback.
std::optional<std::string> Prompt()
{
    // Opening the terminal by name works even when standard input is redirected; without a
    // controlling terminal it fails and there is no prompt.
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0)
        return std::nullopt;
    termios saved{};
    const bool terminal = ::tcgetattr(tty, &saved) == 0;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also discards what was typed but not yet read, so earlier keystrokes do not end up
    // in the password.
    if (terminal)
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    const std::string ask = "Icecast source password: ";
    [[maybe_unused]] auto w = ::write(tty, ask.data(), ask.size());
    std::string line;
    char c = 0;
    // End of input or a read error ends the line just as Enter does, with whatever was read so
    // far.
    while (::read(tty, &c, 1) == 1 && c != '\n')
        line += c;
    if (terminal)
        ::tcsetattr(tty, TCSAFLUSH, &saved);
    // With echo off the user's Enter does not move the cursor, so the line is ended here.
    [[maybe_unused]] auto n = ::write(tty, "\n", 1);
    ::close(tty);
    return WithoutLineEnd(line);
}

} // namespace

std::optional<std::string> ReadIcecastPassword(std::string& source)
{
    if (const char* env = std::getenv("KORVO_ICECAST_PASSWORD"); env && *env) {
        source = "KORVO_ICECAST_PASSWORD";
        return std::string(env);
    }
    if (!::isatty(STDIN_FILENO)) {
        std::string line;
        // An empty first line, or no input at all as from /dev/null, falls through to the stored
        // password.
        if (std::getline(std::cin, line) && !WithoutLineEnd(line).empty()) {
            source = "standard input";
            return WithoutLineEnd(line);
        }
    }
    if (auto stored = LoadIcecastPassword()) {
        source = "the stored password";
        return stored;
    }
    source = "the prompt";
    return Prompt();
}

int SetUpIcecastRelay(CRadioController& controller, const std::string& url, bool save)
{
    IcecastTarget target;
    std::string error;
    if (!ParseIcecastUrl(url, target, error))
        return UsageError(error);
    std::string source;
    const auto password = ReadIcecastPassword(source);
    // Pressing Enter alone at the prompt gives an empty password, which is refused like a missing
    // one.
    if (!password || password->empty())
        return UsageError("the Icecast relay needs its source password: set KORVO_ICECAST_PASSWORD, give it "
                          "on standard input, or run korvoctl on a terminal to be asked");
    if (save) {
        // Kept for the window's broadcasts too: the URL in the preferences,
        // the password in its own file.
        controller.GetPreferences()->SetIcecastUrl(IcecastUrlOf(target));
        controller.GetPreferences()->Save();
        if (!SaveIcecastPassword(*password))
            PrintError("the Icecast password could not be stored; it is used for this run only.");
    }
    const std::string where = IcecastUrlOf(target);
    // The lambda holds its own copy of the text because it can be called after this function has
    // returned.
    controller.SetIcecastRelay(target, *password, [where](const CIcecastRelay::Status& status) {
        if (status.state == CIcecastRelay::State::Connected)
            PrintLine("Icecast: connected to " + where);
        else if (status.state == CIcecastRelay::State::Failed)
            PrintLine("Icecast: " + DescribeRelayStatus(status));
    });
    return 0;
}

} // namespace korvo::ctl
