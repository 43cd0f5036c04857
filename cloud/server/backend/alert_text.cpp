/*
 * Fills the placeholders of one localized text in Spanish, English and Portuguese with a small
 * recursive-descent reader over the app's message form. alertText builds one MessageRenderer per
 * language. render reads the whole message: argument handles each "{...}", and for a plural it
 * calls back into message for every case, all moving one shared cursor at_. A plural picks the
 * exact "=N" case first, then "zero" for a count of 0, then the language's category, then "other".
 * Malformed text or a missing argument throws std::invalid_argument naming the key, the language
 * and a 1-based character position.
 */
#include "backend/alert_text.h"

#include <cctype>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velmorant::server {
namespace {

// The CLDR plural category of a whole count in the app's languages (what the app's plural rules
// give for integers).
std::string_view pluralCategory(std::string_view language, std::int64_t count) {
    // 1 is "one" in every language; Portuguese also puts 0 in "one", so pt with count 0 picks a
    // "one" case unless "=0" or "zero" exists first.
    if (count == 1 || (language == "pt" && count == 0)) return "one";
    // Spanish puts nonzero exact millions in "many": 2000000 gives "many", 2000001 gives "other".
    if (language == "es" && count != 0 && count % 1'000'000 == 0) return "many";
    return "other";
}

// Renders one language of a text, reading the app's message form as the app's text generator does
// (app/l10n/generate_texts.py) and choosing plural cases as the app does at run time.
class MessageRenderer {
public:
    // source_ views the language's string inside `text`, and arguments_ refers to the caller's
    // list, so both must outlive render.
    MessageRenderer(const LocalizedText& text, std::string_view language,
                    std::initializer_list<AlertArgument> arguments)
        : text_(text), source_(text.in(language)), language_(language), arguments_(arguments) {}

    std::string render() {
        std::string out = message(std::nullopt, false);
        if (at_ != source_.size()) fail("unexpected '}'");
        return out;
    }

private:
    // at_ + 1 makes the reported position 1-based, taken where reading stopped.
    [[noreturn]] void fail(const std::string& what) const {
        throw std::invalid_argument("alert text '" + std::string(text_.key) + "' (" + std::string(language_) +
                                    "): " + what + " at character " + std::to_string(at_ + 1));
    }

    // Past the end this returns '\0', so callers can look ahead without checking bounds.
    char peek(std::size_t offset = 0) const { return at_ + offset < source_.size() ? source_[at_ + offset] : '\0'; }

    // Text up to the end, or up to the '}' that closes a plural case (left unread) when `nested`.
    std::string message(std::optional<std::int64_t> count, bool nested) {
        std::string out;
        while (at_ < source_.size()) {
            const char ch = peek();
            if (ch == '\'') {
                // '#' is special only inside a plural case (count set), so only there can an
                // apostrophe quote it.
                quoted(out, count.has_value());
            } else if (ch == '{') {
                out += argument();
            } else if (ch == '}') {
                // At top level a '}' is an error; inside a case it ends the body and is left for
                // argument to consume.
                if (!nested) fail("unexpected '}'");
                break;
            } else if (ch == '#' && count) {
                out += std::to_string(*count);
                ++at_;
            } else {
                out += ch;
                ++at_;
            }
        }
        return out;
    }

    // "''" gives one apostrophe; an apostrophe before '{', '}' or (in a plural) '#' opens quoted
    // text up to the next lone apostrophe; any other apostrophe is literal. E.g. "it's" stays
    // "it's" and "'{x}'" gives "{x}".
    void quoted(std::string& out, bool inPlural) {
        const char following = peek(1);
        if (following == '\'') {
            out += '\'';
            at_ += 2;
            return;
        }
        if (following != '{' && following != '}' && !(inPlural && following == '#')) {
            out += '\'';
            ++at_;
            return;
        }
        ++at_;
        while (true) {
            // Quoted text running to the end fails rather than swallowing the rest of the message.
            if (at_ >= source_.size()) fail("quoted text without its closing apostrophe");
            if (peek() == '\'') {
                if (peek(1) != '\'') break;
                ++at_;  // "''" inside quoted text is one apostrophe
            }
            out += source_[at_++];
        }
        // Steps over the closing apostrophe.
        ++at_;
    }

    void skipBlanks() {
        while (std::isspace(static_cast<unsigned char>(peek()))) ++at_;
    }

    // An identifier of letters, digits and '_' after blanks; empty or digit-first fails, with
    // `what` naming what was expected.
    std::string_view word(const char* what) {
        skipBlanks();
        const std::size_t start = at_;
        while (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_') ++at_;
        if (at_ == start || std::isdigit(static_cast<unsigned char>(source_[start])))
            fail(std::string("expected ") + what);
        return source_.substr(start, at_ - start);
    }

    void expect(char ch) {
        skipBlanks();
        if (peek() != ch) fail(std::string("expected '") + ch + "'");
        ++at_;
    }

    // Linear search, so with duplicate names the first wins; an unmatched name throws.
    const AlertArgument& argumentNamed(std::string_view name) {
        for (const AlertArgument& argument : arguments_) {
            if (argument.name == name) return argument;
        }
        fail("no value for the placeholder '" + std::string(name) + "'");
    }

    // A count renders as decimal digits, a text as its version in this renderer's language.
    std::string valueOf(const AlertArgument& argument) const {
        if (const auto* count = std::get_if<std::int64_t>(&argument.value)) return std::to_string(*count);
        return std::get<AlertText>(argument.value).in(std::string(language_));
    }

    // Reads from '{': a name, then either '}' for a plain value or ", plural," and cases up to the
    // closing '}'. Any other type word fails, and a plural's argument must hold a count, not a
    // text.
    std::string argument() {
        ++at_;  // '{'
        const std::string_view name = word("a placeholder name");
        const AlertArgument& value = argumentNamed(name);
        skipBlanks();
        if (peek() == '}') {
            ++at_;
            return valueOf(value);
        }
        expect(',');
        if (word("'plural'") != "plural") fail("only plural arguments are supported");
        const auto* count = std::get_if<std::int64_t>(&value.value);
        if (!count) fail("the plural argument '" + std::string(name) + "' needs a count");
        expect(',');
        // Every case is read (so a malformed one fails whatever the count); the one chosen is kept.
        std::vector<std::pair<std::string, std::string>> cases;  // selector, rendered text
        while (true) {
            skipBlanks();
            if (peek() == '}') {
                ++at_;
                break;
            }
            std::string selector;
            if (peek() == '=') {
                ++at_;
                const std::size_t start = at_;
                while (std::isdigit(static_cast<unsigned char>(peek()))) ++at_;
                if (at_ == start) fail("expected a number after '='");
                // Rebuilding the number normalizes it, so "=01" matches a count of 1 just as "=1"
                // does.
                selector = "=" + std::to_string(std::stoll(std::string(source_.substr(start, at_ - start))));
            } else {
                selector = std::string(word("a case selector"));
            }
            expect('{');
            std::string body = message(*count, true);  // '#' counts the innermost plural, as in the app
            // message stops only at '}' or at the end, so not seeing '}' here means the text ran
            // out inside the case.
            if (peek() != '}') fail("unclosed case");
            ++at_;
            cases.emplace_back(std::move(selector), std::move(body));
        }
        const auto caseNamed = [&](std::string_view selector) -> const std::string* {
            for (const auto& [caseSelector, body] : cases) {
                if (caseSelector == selector) return &body;
            }
            return nullptr;
        };
        // "other" is required even when another case would be chosen, so a text lacking it fails
        // for every count.
        if (!caseNamed("other")) fail("the plural argument '" + std::string(name) + "' has no 'other' case");
        const std::string exact = "=" + std::to_string(*count);
        // Tried in order: exact "=N", "zero" only when the count is 0, then the plural category.
        // E.g. en count 1 with =1, one, other gives =1; pt count 0 with zero, one, other gives
        // zero; count 3 gives other.
        for (const std::string_view selector :
             {std::string_view(exact), *count == 0 ? std::string_view("zero") : std::string_view(),
              pluralCategory(language_, *count)}) {
            if (selector.empty()) continue;
            if (const std::string* body = caseNamed(selector)) return *body;
        }
        return *caseNamed("other");
    }

    const LocalizedText& text_;
    std::string_view source_;
    std::string_view language_;
    std::initializer_list<AlertArgument> arguments_;
    std::size_t at_ = 0;
};

}  // namespace

// Any language other than "en" or "pt", including "", gives Spanish.
const std::string& AlertText::in(const std::string& language) const {
    if (language == "en") return en;
    if (language == "pt") return pt;
    return es;
}

// All three languages are rendered, so a fault in any one of them throws even when the alert is
// read in another.
AlertText alertText(const LocalizedText& text, std::initializer_list<AlertArgument> arguments) {
    return {MessageRenderer(text, "es", arguments).render(), MessageRenderer(text, "en", arguments).render(),
            MessageRenderer(text, "pt", arguments).render()};
}

// A word with no entry gets the first entry's label; with duplicate words the first match wins.
const LocalizedText& labelOfWord(std::initializer_list<WordLabel> labels, std::string_view word) {
    for (const WordLabel& entry : labels) {
        if (entry.word == word) return *entry.label;
    }
    return *labels.begin()->label;
}

}  // namespace velmorant::server
