/*
 * Both kinds of prompt draw on one queue, so the given answers are used up in call order. prompt
 * returns its text straight away. prompt_async parks it under an id until next_answer hands it
 * out, oldest first.
 */
#include "engine/scripted_dialogs.h"

namespace engine {

ScriptedDialogs::ScriptedDialogs(std::vector<std::string> answers, std::ostream& out)
    : script_(answers.begin(), answers.end()), out_(out) {}

std::string ScriptedDialogs::answer(std::string_view message, std::string_view fallback) {
    std::string text(fallback);
    if (!script_.empty()) {
        text = std::move(script_.front());
        script_.pop_front();
    }
    out_ << "Prompt: " << message << "\nAnswer: " << text << std::endl;
    return text;
}

std::string ScriptedDialogs::prompt(std::string_view message, std::string_view fallback) {
    return answer(message, fallback);
}

int ScriptedDialogs::prompt_async(std::string_view message, std::string_view fallback) {
    // Ids count up from 1 in call order, and the parked answer carries the same id.
    const int id = next_id_++;
    answers_.push_back({id, 1, answer(message, fallback)});
    return id;
}

void ScriptedDialogs::message(std::string_view text) { out_ << "Message: " << text << std::endl; }

void ScriptedDialogs::open_url(std::string_view url) { out_ << "Open: " << url << std::endl; }

bool ScriptedDialogs::next_answer(DialogAnswer& out) {
    // With nothing waiting, out is left as it was.
    if (answers_.empty()) return false;
    out = std::move(answers_.front());
    answers_.pop_front();
    return true;
}

}  // namespace engine
