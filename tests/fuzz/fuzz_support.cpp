/*
 * Makes one temporary folder per process on the first call to scratchFolder, using mkdtemp and
 * aborting if that fails. At exit the static's destructor removes the folder and its contents,
 * ignoring errors.
 */
#include "fuzz_support.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

namespace velmorant::fuzz {

namespace {
struct Scratch {
    std::filesystem::path path;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmorant-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
}  // namespace

const std::filesystem::path& scratchFolder() {
    static Scratch scratch;
    return scratch.path;
}

}  // namespace velmorant::fuzz
