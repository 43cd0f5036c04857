#pragma once
// The texts of an alert: one of the app's texts (alert_texts.h, generated from app/l10n) with its
// placeholders filled in each of the three languages, as the app fills them.

#include "backend/localized_text.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace velmorant::server {

// One text in the app's three languages.
struct AlertText {
    std::string es;
    std::string en;
    std::string pt;

    const std::string& in(const std::string& language) const;
    // A text that reads the same in every language (a name, a plate, a message).
    static AlertText same(const std::string& text) { return {text, text, text}; }
};

// A placeholder's value: a text per language for "{name}", or a count for "{name}" and
// "{name, plural, ...}".
struct AlertArgument {
    std::string_view name;
    std::variant<AlertText, std::int64_t> value;
};

// `text` in each language with its placeholders filled from `arguments`. The message form is the
// app's: "{name}", "{name, plural, =N{...} one{...} other{...}}" with "#" for the count, and
// apostrophe quoting ("''" is one apostrophe, "'{" starts quoted text). A placeholder that
// `arguments` lacks, or a malformed text, throws std::invalid_argument: the texts are the
// build's, so that is a mistake in the code that names them.
AlertText alertText(const LocalizedText& text, std::initializer_list<AlertArgument> arguments = {});

// A stored word and the label the app shows for it.
struct WordLabel {
    std::string_view word;
    const LocalizedText* label;
};

// The label of `word` among `labels`; a word none of them holds gets the first entry's, as the app
// reads an unknown stored word as its default.
const LocalizedText& labelOfWord(std::initializer_list<WordLabel> labels, std::string_view word);

}  // namespace velmorant::server
