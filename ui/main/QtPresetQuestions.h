#pragma once

#include "ui/main/PresetQuestions.h"

class QWidget;

namespace korvo {

class CRadioController;

// The preset questions as the program asks them: the modal "Preset Info"
// and "Remove Preset" dialogs over the main window.
class QtPresetQuestions final : public PresetQuestions {
public:
    QtPresetQuestions(CRadioController& controller, QWidget* owner) : controller_(controller), owner_(owner)
    {
    }

    std::optional<PresetAnswer> AskNewPreset(const std::string& prompt, const std::string& mnemonic,
                                             const std::string& frequencyText) override;
    std::optional<int> AskPresetToRemove() override;

private:
    CRadioController& controller_;
    QWidget* owner_;
};

} // namespace korvo
