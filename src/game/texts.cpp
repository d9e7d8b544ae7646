/*
 * Builds the table of player texts and fills in their fields. Loading reads the English file and
 * then the chosen language into separate tables, and merges them into one array indexed by Text,
 * so later lookups search nothing. Faults are collected as messages and loading carries on, with a
 * text's own name as the last resort.
 */
#include "game/texts.h"

#include <algorithm>
#include <set>

#include "engine/text_table.h"
#include "game/game.h"

namespace game {

namespace {

// Expands the same list as the Text enum, so position i here is the name of enum value i; lookups
// by index rely on that.
constexpr std::array<std::string_view, kTextCount> kNames = {
#define NR_TEXT_NAME(name) #name,
    NR_TEXTS(NR_TEXT_NAME)
#undef NR_TEXT_NAME
};

// A language names a file in the assets' text folder and nothing else.
bool plain_language(std::string_view s) {
    // With no dot or slash allowed, the name cannot lead out of the text folder; empty names and
    // those over 16 characters fail too.
    return !s.empty() && s.size() <= 16 && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

}  // namespace

std::string_view text_name(Text t) { return kNames[static_cast<size_t>(t)]; }

Texts::Texts() {
    for (size_t i = 0; i < texts_.size(); ++i) texts_[i] = std::string(kNames[i]);
}

Texts Texts::load(const std::filesystem::path& dir, std::string_view language,
                  std::vector<std::string>& problems) {
    Texts out;
    const std::string base(kBaseLanguage);
    const std::filesystem::path base_file = dir / (base + ".txt");
    engine::TextTable english, chosen;
    const bool have_english = engine::load_text_table(base_file, english, problems);
    if (!have_english) problems.back() += "; each text shows its name";
    bool translated = language != kBaseLanguage;
    if (translated && !plain_language(language)) {
        problems.push_back("the language \"" + std::string(language.substr(0, 16)) +
                           "\" is no name of a text file; the texts are English");
        translated = false;
    }
    const std::filesystem::path chosen_file = dir / (std::string(language) + ".txt");
    if (translated && !engine::load_text_table(chosen_file, chosen, problems))
        problems.back() += "; the texts are English";

    std::set<std::string_view> known(kNames.begin(), kNames.end());
    for (const auto& [table, file] : {std::pair{&english, &base_file}, std::pair{&chosen, &chosen_file}}) {
        for (const auto& entry : *table) {
            if (known.count(entry.first) == 0)
                problems.push_back(file->string() + ": \"" + entry.first + "\" is no text of the game");
        }
    }
    // The chosen language wins, then English, then the name the constructor put there. When the
    // base language is chosen, the second table stays empty and English answers directly. A
    // missing text is reported only if the English file loaded, since otherwise one message
    // already covers them all.
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (auto it = chosen.find(kNames[i]); it != chosen.end()) {
            out.texts_[i] = it->second;
        } else if (it = english.find(kNames[i]); it != english.end()) {
            out.texts_[i] = it->second;
        } else if (have_english) {
            problems.push_back(base_file.string() + ": no text \"" + std::string(kNames[i]) +
                               "\"; its name is shown");
        }
    }
    return out;
}

const std::string& text(engine::World& w, Text t) { return game(w).texts[t]; }

std::string fill(std::string_view pattern,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
    std::string out;
    out.reserve(pattern.size() + 16);
    size_t at = 0;
    while (at < pattern.size()) {
        size_t open = pattern.find('{', at);
        // A missing opening brace carries npos over to close, so one test ends the loop for both
        // braces, and the unread tail is copied as it stands. In "UNLOCK WORLD {world}?" open is
        // 13 and close 19, the name is the 5 characters from 14, and reading resumes at 20.
        size_t close = open == std::string_view::npos ? open : pattern.find('}', open);
        if (close == std::string_view::npos) break;
        std::string_view name = pattern.substr(open + 1, close - open - 1);
        auto field =
            std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; });
        out.append(pattern.substr(at, open - at));
        if (field != fields.end()) {
            out.append(field->second);
        } else {
            out.append(pattern.substr(open, close - open + 1));  // a field the code does not fill stays
        }
        // Resuming in the pattern, past the brace, means braces inside a filled-in value are not
        // expanded again.
        at = close + 1;
    }
    out.append(pattern.substr(std::min(at, pattern.size())));
    return out;
}

}  // namespace game
