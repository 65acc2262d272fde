#pragma once

#include <optional>
#include <string>

namespace korvo {

// The answers of the "Preset Info" dialog.
struct PresetAnswer {
    std::string mnemonic;
    std::string frequencyText;
};

// The two preset dialogs of the main window's preset list, behind a seam so
// window tests answer them without a modal loop.
class PresetQuestions {
public:
    virtual ~PresetQuestions() = default;
    // "Preset Info" with the prompt and the fields filled in; none on Cancel.
    virtual std::optional<PresetAnswer> AskNewPreset(const std::string& prompt, const std::string& mnemonic,
                                                     const std::string& frequencyText) = 0;
    // "Remove Preset": the slot chosen (-1 for the blank entry); none on Cancel.
    virtual std::optional<int> AskPresetToRemove() = 0;
};

} // namespace korvo
