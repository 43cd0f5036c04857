#include "linux/program.h"

#include "linux/host_window.h"
#include "velmorant/engine/single_instance.h"

#include <QApplication>

namespace velmorant::host {

int runProgram(int argc, char** argv) {
    // A widgets application, so the file dialog can open; the window itself is Qt Quick.
    QApplication application(argc, argv);
    // Closing the window ends the run through the host window, after the engine is gone.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    const std::filesystem::path dataFolder = std::filesystem::path(engine::kDataFolder);
    engine::Project project = engine::projectFromDataFolder(dataFolder);
    for (int i = 1; i < argc; ++i) project.entrypointArguments.emplace_back(argv[i]);

    HostWindow window(project);
    // One velmorant per per-user folder: a later launch brings this window forward and ends with 0.
    const std::unique_ptr<engine::InstanceClaim> claim =
        engine::claimSingleInstance(engine::perUserApplicationFolder(), [&window] { window.bringForward(); });
    if (!claim) return 0;

    if (!window.create(QStringLiteral("Velmorant"), QPoint(10, 10), QSize(1280, 800))) return 1;
    window.setQuitWhenClosed(true);
    QGuiApplication::exec();
    return 0;
}

}  // namespace velmorant::host
