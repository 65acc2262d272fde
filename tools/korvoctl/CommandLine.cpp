#include "tools/korvoctl/CommandLine.h"

namespace korvo::ctl {
namespace {

// Takes `word` into `line` when it is a global option; false otherwise.
bool TakeGlobalOption(const std::string& word, CommandLine& line)
{
    if (word == "-h" || word == "--help")
        line.help = true;
    else if (word == "-V" || word == "--version")
        line.version = true;
    else if (word == "--simulated" || word == "--simulated=plugged")
        line.options.simulated = true;
    else if (word == "--simulated=unplugged")
        line.options.simulated = line.options.simulatedUnplugged = true;
    else if (word == "--no-sound")
        line.options.soundOff = true;
    else
        return false;
    return true;
}

bool LooksLikeOption(const std::string& word)
{
    return word.size() > 1 && word[0] == '-';
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& words)
{
    CommandLine line;
    bool optionsEnded = false;
    for (const std::string& word : words) {
        if (optionsEnded) {
            line.rest.push_back(word);
            continue;
        }
        if (word == "--" && !line.command.empty()) {
            optionsEnded = true;
            line.rest.push_back(word);
            continue;
        }
        if (TakeGlobalOption(word, line))
            continue;
        if (!line.command.empty())
            line.rest.push_back(word); // the command judges its own options
        else if (LooksLikeOption(word) && line.error.empty())
            line.error = "unknown option " + word;
        else if (!LooksLikeOption(word))
            line.command = word;
    }
    return line;
}

std::string VersionText()
{
    return std::string("korvoctl ") + KORVO_VERSION;
}

} // namespace korvo::ctl
