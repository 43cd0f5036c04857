#pragma once
// The "file_dialog" plugin: the system's dialog for opening one file. Plain C++ so every host can
// serve it; the Linux host publishes a std::shared_ptr<velmorant::engine::FileDialog>.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmorant::engine {

struct OpenFileRequest {
    std::string title;  // UTF-8, shown as the dialog's caption
    // One filter: its label and the name patterns it lets through ("*.jpg", "*.png").
    std::string filterLabel;
    std::vector<std::string> patterns;
};

class FileDialog {
public:
    virtual ~FileDialog() = default;
    // Opens the dialog without blocking and calls `done` once, on the UI thread, with the chosen
    // file's path (UTF-8), or none when the user cancelled.
    virtual void openFile(OpenFileRequest request, std::function<void(std::optional<std::string> path)> done) = 0;
};

}  // namespace velmorant::engine
