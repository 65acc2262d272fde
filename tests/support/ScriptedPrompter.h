/*
 * Answers prompts from queues that a test fills beforehand and keeps the questions for it to
 * inspect afterwards. Each override records its request first, then takes the front answer from
 * the queue of its own kind. Answers are therefore used in asking order within one kind,
 * independently of the other two.
 */
#pragma once

#include "app/Prompter.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace korvo::test {

// A Prompter whose answers a test scripts in advance. Every question is
// recorded; a question without a scripted answer is answered "cancel".
class ScriptedPrompter final : public Prompter {
public:
    struct Message {
        std::string text;
        std::string caption;
        MessageButtons buttons;
        MessageIcon icon;
    };

    std::deque<MessageAnswer> messageAnswers;
    // A queued nullopt scripts a cancelled dialog, the same result as an empty queue gives.
    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<std::optional<std::string>> folderAnswers;

    std::vector<Message> messages;
    std::vector<SaveFileRequest> fileRequests;
    std::vector<std::pair<std::string, std::string>> folderRequests; // title, initial folder

    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageButtons buttons,
                              MessageIcon icon) override
    {
        messages.push_back({text, caption, buttons, icon});
        // Unscripted, a YesNo box gets No and other button sets get Cancel.
        return Next(messageAnswers,
                    buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Cancel);
    }
    std::optional<std::string> SaveFile(const SaveFileRequest& request) override
    {
        fileRequests.push_back(request);
        return Next(fileAnswers, std::optional<std::string>());
    }
    std::optional<std::string> ChooseFolder(const std::string& title,
                                            const std::string& initialFolder) override
    {
        folderRequests.emplace_back(title, initialFolder);
        return Next(folderAnswers, std::optional<std::string>());
    }

private:
    template <typename T> static T Next(std::deque<T>& answers, T otherwise)
    {
        // This check must come first: front() on an empty deque is undefined.
        if (answers.empty())
            return otherwise;
        // Copied out because pop_front() destroys the element.
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

} // namespace korvo::test
