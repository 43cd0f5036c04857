#pragma once
// One velmorant per per-user folder. The host asks before it makes its window: the first launch
// for a folder gets a claim and is told whenever a later launch wants it to come forward; a later
// launch hands over to it and gets none (and ends with 0). Keyed to the folder, so runs with
// folders of their own never meet. Served by the engine the host links.

#include <filesystem>
#include <functional>
#include <memory>

namespace velmorant::engine {

// Held for the whole run by the first launch; releasing it lets the next launch be first.
class InstanceClaim {
public:
    virtual ~InstanceClaim() = default;
};

// `bringForward` runs on the calling (UI) thread each time a later launch hands over.
std::unique_ptr<InstanceClaim> claimSingleInstance(const std::filesystem::path& perUserFolder,
                                                   std::function<void()> bringForward);

// The per-user application folder: roaming application data\com.velmorant\Velmorant on Windows,
// $XDG_DATA_HOME/com.velmorant/Velmorant (or ~/.local/share/...) elsewhere.
std::filesystem::path perUserApplicationFolder();

// A per-user folder for run-time files: $XDG_RUNTIME_DIR, else the temporary folder.
std::filesystem::path perUserRuntimeFolder();

}  // namespace velmorant::engine
