#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvo::ctl {

// The words of one command's part of the command line. A command takes its
// options and positional words from it; whatever is left over is an error.
// Options are "--name VALUE" or "--name=VALUE"; "--" ends the options.
class ArgReader {
public:
    explicit ArgReader(std::vector<std::string> words);

    // The value of option `name` ("--minutes"); none when absent. A missing
    // value or a repeated option is an error.
    std::optional<std::string> TakeOption(const std::string& name);
    // Whether flag `name` ("--force") is present.
    bool TakeFlag(const std::string& name);
    // The next word that is not an option; none when there is none left.
    std::optional<std::string> TakePositional();

    // True when every word was taken and nothing went wrong; otherwise
    // `error` says what.
    bool Finish(std::string& error);
    bool HasError() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    void Fail(const std::string& error);

private:
    struct Word {
        std::string text;
        bool taken = false;
        bool option = false; // before "--" and starting with "-"
    };

    std::vector<Word> words_;
    std::string error_;
};

} // namespace korvo::ctl
