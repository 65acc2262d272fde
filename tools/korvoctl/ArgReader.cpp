/*
 * Sorts the words of a command line into options and positional words, then hands them out by
 * marking them taken. Taken words are skipped from then on, and Finish() turns the first one left
 * over into an error. Take options before positional words: until its option is taken, a separate
 * value looks like a positional word.
 */
#include "tools/korvoctl/ArgReader.h"

namespace korvo::ctl {

ArgReader::ArgReader(std::vector<std::string> words)
{
    bool optionsEnded = false;
    for (auto& text : words) {
        if (!optionsEnded && text == "--") {
            optionsEnded = true;
            words_.push_back({text, true, false});
            continue;
        }
        // A lone "-" counts as a positional word, and so does everything after "--".
        const bool option = !optionsEnded && text.size() > 1 && text[0] == '-';
        words_.push_back({std::move(text), false, option});
    }
}

void ArgReader::Fail(const std::string& error)
{
    // The first error is kept; later ones are often only its consequences.
    if (error_.empty())
        error_ = error;
}

std::optional<std::string> ArgReader::TakeOption(const std::string& name)
{
    std::optional<std::string> value;
    for (std::size_t i = 0; i < words_.size(); ++i) {
        Word& word = words_[i];
        if (word.taken || !word.option)
            continue;
        const bool joined = word.text.size() > name.size() && word.text.compare(0, name.size(), name) == 0 &&
                            word.text[name.size()] == '=';
        if (word.text != name && !joined)
            continue;
        if (value) {
            Fail(name + " is given twice");
            return value;
        }
        word.taken = true;
        if (joined) {
            // "--name=" with nothing behind it yields an empty value, not a missing one.
            value = word.text.substr(name.size() + 1);
        } else if (i + 1 < words_.size() && !words_[i + 1].taken) {
            // Marked taken so that Finish() does not report the value as unexpected. The "--" word
            // is taken from the start and so never serves as a value.
            words_[i + 1].taken = true;
            value = words_[i + 1].text;
        } else {
            Fail(name + " needs a value");
            return std::nullopt;
        }
    }
    return value;
}

bool ArgReader::TakeFlag(const std::string& name)
{
    bool found = false;
    for (Word& word : words_) {
        if (word.taken || !word.option)
            continue;
        if (word.text == name) {
            word.taken = true;
            found = true;
        } else if (word.text.compare(0, name.size() + 1, name + "=") == 0) {
            word.taken = true;
            Fail(name + " takes no value");
        }
    }
    return found;
}

std::optional<std::string> ArgReader::TakePositional()
{
    for (Word& word : words_) {
        if (word.taken || word.option)
            continue;
        word.taken = true;
        return word.text;
    }
    return std::nullopt;
}

bool ArgReader::Finish(std::string& error)
{
    for (const Word& word : words_) {
        if (!word.taken) {
            Fail((word.option ? "unknown option " : "unexpected argument ") + word.text);
            break;
        }
    }
    error = error_;
    return error_.empty();
}

} // namespace korvo::ctl
