// The built program itself: its resources, and its exit codes when run from a folder of its own.
#include "checks.h"
#include "window_fixtures.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <windows.h>

using namespace velmorant;
using namespace velmorant::win32::checks;
namespace fs = std::filesystem;

namespace {

// Resolves a file in the folder of this test executable, where velmorant.exe is expected to sit.
fs::path besideThisProgram(const wchar_t* name) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / name;
}

const fs::path& program() {
    // A function-local static, so the path is resolved once on first use.
    static const fs::path path = besideThisProgram(L"velmorant.exe");
    return path;
}

#pragma pack(push, 2)
// Layout of an RT_GROUP_ICON resource: a 6-byte header followed by entries. pack(2) keeps each
// entry at 14 bytes instead of padding it to 16, so the structs match the bytes.
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

std::string_view resourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return {};
    // The returned view points into the loaded module, so it is valid only until FreeLibrary.
    return {static_cast<const char*>(LockResource(LoadResource(module, found))), SizeofResource(module, found)};
}

void iconGroupAndManifest() {
    // Loaded as a data file and image resource, so its resources can be read without running any
    // of its code.
    HMODULE module =
        LoadLibraryExW(program().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    CHECK(module != nullptr);
    if (!module) return;

    const std::string_view group = resourceBytes(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    CHECK(group.size() >= sizeof(IconGroupHeader));
    if (group.size() >= sizeof(IconGroupHeader)) {
        const auto* header = reinterpret_cast<const IconGroupHeader*>(group.data());
        CHECK_EQ(header->count, WORD{7});
        std::set<int> sizes;
        const auto* entries = reinterpret_cast<const IconGroupEntry*>(group.data() + sizeof(IconGroupHeader));
        // The bound also requires each 14-byte entry to lie inside the resource. A header count
        // larger than the data stops the loop instead of reading past it.
        for (WORD i = 0;
             i < header->count && sizeof(IconGroupHeader) + (i + 1) * sizeof(IconGroupEntry) <= group.size(); ++i) {
            // In an icon group a width byte of 0 means 256.
            sizes.insert(entries[i].width == 0 ? 256 : entries[i].width);
            // Each entry's id must name an RT_ICON resource that has data.
            CHECK(!resourceBytes(module, MAKEINTRESOURCEW(entries[i].id), RT_ICON).empty());
        }
        // Seven distinct sizes, matching the header's count of 7.
        CHECK(sizes == (std::set<int>{16, 20, 24, 32, 48, 64, 256}));
    }

    // An absent manifest yields an empty string, so every part below is reported missing.
    const std::string manifest(resourceBytes(module, MAKEINTRESOURCEW(1), RT_MANIFEST));
    for (const char* part : {"PerMonitorV2", "level=\"asInvoker\"", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
        // Calls fail directly so the message names the missing part, which CHECK could not do.
        if (manifest.find(part) == std::string::npos) fail(__FILE__, __LINE__, std::string("manifest lacks ") + part);
    }
    FreeLibrary(module);
}

void versionBlock() {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program().c_str(), &ignored);
    CHECK(size > 0);
    if (size == 0) return;
    // Holds the raw version data that VerQueryValueW reads in place.
    std::string block(size, '\0');
    CHECK(GetFileVersionInfoW(program().c_str(), 0, size, block.data()));

    struct Row {
        const wchar_t* key;
        std::wstring expected;
    };
    for (const Row& row : std::vector<Row>{{L"CompanyName", L"com.velmorant"},
                                           {L"ProductName", L"Velmorant"},
                                           {L"ProductVersion", L"1.0.0+6"},
                                           {L"FileVersion", L"1.0.0+6"}}) {
        // Each row queries one string under this fixed string-table key. Strings stored under
        // another key fail every row.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + row.key;
        wchar_t* value = nullptr;
        UINT length = 0;
        const bool found = VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length);
        // value points into block and ends in a zero, so comparing it with the wstring compares
        // the whole string.
        if (!found || !value || row.expected != value) {
            fail(__FILE__, __LINE__, "version block: wrong " + fs::path(row.key).string());
        }
    }
}

// A copy of the program in a folder of its own, run from there.
struct ProgramCopy {
    fs::path folder;
    PROCESS_INFORMATION process{};

    explicit ProgramCopy(bool withApplication) {
        // The process id and variant in the name keep concurrent runs and the two variants apart.
        // A leftover folder from an earlier run is removed first.
        folder = fs::temp_directory_path() / (L"velmorant-program-" + std::to_wstring(GetCurrentProcessId()) +
                                              (withApplication ? L"-app" : L"-none"));
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
        fs::copy_file(program(), folder / "velmorant.exe");
        // data\app.so is the relative application path the engine project names, so its presence
        // decides whether the copied program can start.
        if (withApplication) std::ofstream(folder / "data" / "app.so") << "application";
    }

    bool start() {
        std::wstring commandLine = L"\"" + (folder / "velmorant.exe").wstring() + L"\" --argument";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        // The copy's folder is the working directory, so the relative data paths resolve there and
        // not beside the test.
        return CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                              &startup, &process) != 0;
    }

    // The exit code, or -1 when the program is still running after a generous wait (then it is ended).
    int exitCode() {
        // Same 60000 ms limit as runSelf; a hung copy is terminated with 99 and reported as -1.
        if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 99);
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        return static_cast<int>(code);
    }

    ~ProgramCopy() {
        // Handles exist only if start succeeded.
        if (process.hProcess) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when the folder cannot be
        // removed.
        fs::remove_all(folder, ignored);
    }
};

struct FoundWindow {
    DWORD processId;
    HWND window;
};

// Walks the top-level windows and stops at the first visible one owned by processId, because
// returning FALSE ends EnumWindows. Returns nullptr when none is found.
HWND visibleWindowOf(DWORD processId) {
    FoundWindow found{processId, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* search = reinterpret_cast<FoundWindow*>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
            search->window = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.window;
}

void endsWithOneWithoutAnApplication() {
    ProgramCopy copy(false);
    CHECK(copy.start());
    CHECK_EQ(copy.exitCode(), 1);
}

void endsWithZeroWhenTheWindowIsClosed() {
    ProgramCopy copy(true);
    CHECK(copy.start());
    HWND window = nullptr;
    // window is assigned inside the condition so the handle found is kept after the wait.
    CHECK(pumpUntil([&] { return (window = visibleWindowOf(copy.process.dwProcessId)) != nullptr; }));
    if (window) {
        wchar_t title[64] = {};
        GetWindowTextW(window, title, 64);
        CHECK(std::wstring(title) == L"Velmorant");
        // Posted rather than sent, so the test does not block on another process's window. Closing
        // it should end the program with 0.
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    CHECK_EQ(copy.exitCode(), 0);
}

}  // namespace

int main() {
    return win32::checks::runCases({
        {"icon group 101 has seven sizes; the manifest asks for per-monitor DPI and the caller's rights",
         iconGroupAndManifest},
        {"the version block names the company, product and version", versionBlock},
        {"the program ends with 1 when its engine cannot start", endsWithOneWithoutAnApplication},
        {"the program shows its window and ends with 0 when it is closed", endsWithZeroWhenTheWindowIsClosed},
    });
}
