#pragma once
#include "velmorant/engine/file_dialog.h"

namespace velmorant::host {

// The "file_dialog" plugin on Linux: Qt's file dialog (the desktop's own where it offers one),
// application-modal, opened without a nested event loop.
class LinuxFileDialog final : public engine::FileDialog {
public:
    void openFile(engine::OpenFileRequest request, std::function<void(std::optional<std::string>)> done) override;
};

}  // namespace velmorant::host
