#pragma once
// The dialogs of a run without a window: every prompt is answered at once, by the next of the
// answers given (the command line's --answer), or by its default once they are used up; every
// question, answer and message is printed, so a log shows what the player would have seen.
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "engine/dialogs.h"

namespace engine {

class ScriptedDialogs final : public Dialogs {
public:
    ScriptedDialogs(std::vector<std::string> answers, std::ostream& out);
    std::string prompt(std::string_view message, std::string_view fallback) override;
    int prompt_async(std::string_view message, std::string_view fallback) override;
    void message(std::string_view text) override;
    void open_url(std::string_view url) override;
    bool next_answer(DialogAnswer& out) override;

private:
    std::string answer(std::string_view message, std::string_view fallback);

    std::deque<std::string> script_;
    std::ostream& out_;
    std::deque<DialogAnswer> answers_;
    int next_id_ = 1;
};

}  // namespace engine
