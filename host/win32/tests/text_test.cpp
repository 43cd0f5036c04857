/*
 * Checks the host's text helpers: WideToUtf8 on valid, empty, oversized and malformed UTF-16,
 * CommandLineArgumentsUtf8 on given command lines and on the process's own, and the relative paths
 * that projectFromDataFolder builds. The own-command-line case reruns this program through runSelf
 * with fixed arguments. main recognises the first of them and returns the child's verdict as the
 * exit code.
 */
#include "checks.h"
#include "command_line.h"
#include "wide_to_utf8.h"

#include "velmorant/engine/engine.h"

using namespace velmorant;
using velmorant::win32::checks::Case;

namespace {

void wideToUtf8() {
    struct Row {
        const char* label;
        std::wstring input;
        std::string expected;
    };
    const std::wstring pair = L"\xD83D\xDE97";  // a car, one character in two units
    // Any invalid UTF-16 empties the whole result, not only the bad unit. Input is capped at 32767
    // units: 40000 x's give 32767 bytes. 32766 z's plus a pair is cut after the pair's first half,
    // which leaves invalid text and an empty result.
    const std::vector<Row> rows = {
        {"ascii", L"Velmorant", "Velmorant"},
        {"accents and a pair", L"Peña \x20AC " + pair,
         "Pe\xC3\xB1"
         "a \xE2\x82\xAC \xF0\x9F\x9A\x97"},
        {"empty", L"", ""},
        {"lone high surrogate",
         L"ab\xD83D"
         L"cd",
         ""},
        {"lone low surrogate", L"\xDE97", ""},
        {"stops at the terminating zero", std::wstring(L"ab\0cd", 5), "ab"},
        {"cut at 32767 units", std::wstring(40000, L'x'), std::string(32767, 'x')},
        {"32767 units exactly", std::wstring(32767, L'y'), std::string(32767, 'y')},
        // The cap falls between the two halves of a pair: what is left is not valid UTF-16.
        {"cap splits a pair", std::wstring(32766, L'z') + pair, ""},
    };
    for (const Row& row : rows) {
        // Passed through c_str, so the row with an embedded zero ends at ab.
        const std::string actual = win32::WideToUtf8(row.input.c_str());
        if (actual != row.expected) {
            win32::checks::fail(__FILE__, __LINE__,
                                std::string(row.label) + ": got " + std::to_string(actual.size()) + " bytes \"" +
                                    actual.substr(0, 40) + "\"");
        }
    }
    // A null pointer gives an empty string rather than failing.
    CHECK_EQ(win32::WideToUtf8(nullptr), std::string());
}

void commandLineArguments() {
    struct Row {
        const char* label;
        std::wstring commandLine;
        std::vector<std::string> expected;
    };
    // The rows follow the system's splitting rules: the program name is dropped, quotes group
    // words, a backslash before a quote escapes it, and an empty pair of quotes gives an empty
    // argument.
    const std::vector<Row> rows = {
        {"program only", L"C:\\Apps\\velmorant.exe", {}},
        {"quoted program and plain words", L"\"C:\\Program Files\\velmorant.exe\" --one two", {"--one", "two"}},
        {"quotes group, backslashes escape", L"velmorant.exe \"a b\" c\\\"d \"\"", {"a b", "c\"d", ""}},
        {"UTF-8 out", L"velmorant.exe Jo\x00E3o \x00C1vila", {"Jo\xC3\xA3o", "\xC3\x81vila"}},
        {"unpaired surrogate gives an empty argument", L"velmorant.exe ok \xD800 end", {"ok", "", "end"}},
    };
    for (const Row& row : rows) {
        const std::vector<std::string> actual = win32::CommandLineArgumentsUtf8(row.commandLine.c_str());
        if (actual != row.expected) {
            std::string shown;
            // Each argument is bracketed so empty arguments show in the message.
            for (const std::string& argument : actual) shown += "[" + argument + "]";
            win32::checks::fail(__FILE__, __LINE__, std::string(row.label) + ": got " + shown);
        }
    }
}

// The child's own command line, as the system gave it.
constexpr wchar_t kChildArguments[] = L"--child-arguments Jo\x00E3o \"a b\" \xD800";

// The child returns 0 when its own split matches, so any other code, or -1 from runSelf, fails
// this case.
void theProcessCommandLine() { CHECK_EQ(win32::checks::runSelf(kChildArguments), 0); }

int childChecksItsArguments() {
    // The list starts with the role argument, since the program name is dropped, and the lone
    // surrogate becomes an empty argument.
    const std::vector<std::string> expected = {"--child-arguments", "Jo\xC3\xA3o", "a b", ""};
    return win32::CommandLineArgumentsUtf8() == expected ? 0 : 1;
}

void projectPathsAreRelativeWithBackslashes() {
    const engine::Project project = engine::projectFromDataFolder(std::filesystem::path(engine::kDataFolder));
    // Paths are relative and use backslashes, so they resolve against the working directory.
    CHECK(project.assetsPath.wstring() == L"data\\assets");
    CHECK(project.icuDataPath.wstring() == L"data\\icudtl.dat");
    CHECK(project.aotLibraryPath.wstring() == L"data\\app.so");
    CHECK(project.aotLibraryPath.is_relative());
    CHECK(project.entrypoint.empty());
}

}  // namespace

int main() {
    const std::vector<std::string> arguments = win32::CommandLineArgumentsUtf8();
    // The child role is checked before runCases, so the child never runs the cases itself.
    if (!arguments.empty() && arguments.front() == "--child-arguments") return childChecksItsArguments();
    return win32::checks::runCases({
        {"WideToUtf8 converts, caps and refuses invalid text", wideToUtf8},
        {"CommandLineArgumentsUtf8 splits with the system's rules", commandLineArguments},
        {"CommandLineArgumentsUtf8 reads the process's own command line", theProcessCommandLine},
        {"the engine project names relative paths in the data folder", projectPathsAreRelativeWithBackslashes},
    });
}
