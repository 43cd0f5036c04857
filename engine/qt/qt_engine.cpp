#include "qt_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace velmorant::engine {
namespace {

class QtRegistrar final : public PluginRegistrar {
public:
    QtRegistrar(std::string name, QtPluginDirectory* directory) : name_(std::move(name)), directory_(directory) {}
    std::string_view pluginName() const override { return name_; }
    void publish(std::shared_ptr<void> implementation) override {
        directory_->publish(name_, std::move(implementation));
    }

private:
    std::string name_;
    QtPluginDirectory* directory_;
};

// Relative project paths are taken from the program's folder, so a start from any working folder works.
QString resolve(const std::filesystem::path& path) {
    const QString text = QString::fromStdString(path.string());
    if (QDir::isAbsolutePath(text)) return text;
    return QDir(QCoreApplication::applicationDirPath()).filePath(text);
}

}  // namespace

std::shared_ptr<void> QtPluginDirectory::find(std::string_view pluginName) const {
    const auto found = implementations_.find(pluginName);
    return found == implementations_.end() ? nullptr : found->second;
}

void QtPluginDirectory::registerPlugin(std::string_view name) { order_.emplace_back(name); }

void QtPluginDirectory::publish(std::string_view name, std::shared_ptr<void> implementation) {
    implementations_[std::string(name)] = std::move(implementation);
}

QtEngine::QtEngine(const Project& project, QQuickWindow* window, QString* error) : window_(window) {
    // QML modules compiled into app.so are found in its resources.
    qml_.addImportPath(QStringLiteral("qrc:/"));

    const QString path = resolve(project.aotLibraryPath);
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("the application %1 is missing").arg(path);
        return;
    }
    library_.setFileName(path);
    if (!library_.load()) {
        *error = QStringLiteral("the application %1 cannot be loaded: %2").arg(path, library_.errorString());
        return;
    }
    entry_ = reinterpret_cast<VelmorantAppEntry>(library_.resolve(VELMORANT_APP_ENTRY_SYMBOL));
    if (!entry_) {
        *error =
            QStringLiteral("the application %1 has no entry %2").arg(path, QStringLiteral(VELMORANT_APP_ENTRY_SYMBOL));
        return;
    }

    for (const std::string& argument : project.entrypointArguments) arguments_.emplace_back(argument.c_str());
    for (const QByteArray& argument : arguments_) argumentPointers_.push_back(argument.constData());
    context_ = VelmorantHostContext{VELMORANT_APP_ABI_VERSION,
                                    &qml_,
                                    window_,
                                    &plugins_,
                                    argumentPointers_.data(),
                                    static_cast<int>(argumentPointers_.size())};

    // Like any engine, this one starts the application on its next turn: the host registers its
    // plugins first, so the application finds them from its first line on.
    QTimer::singleShot(0, this, &QtEngine::runEntry);
}

QtEngine::~QtEngine() {
    QObject::disconnect(frameConnection_);
    // app.so stays loaded: its types and resources may still be referenced while Qt shuts down.
}

void QtEngine::runEntry() {
    if (entry_(&context_) != 0) std::fprintf(stderr, "The application did not start.\n");
}

PluginRegistrar* QtEngine::registrarForPlugin(std::string_view pluginName) {
    plugins_.registerPlugin(pluginName);
    registrars_.push_back(std::make_unique<QtRegistrar>(std::string(pluginName), &plugins_));
    return registrars_.back().get();
}

void QtEngine::setNextFrameCallback(std::function<void()> callback) {
    nextFrame_ = std::move(callback);
    QObject::disconnect(frameConnection_);
    // frameSwapped may come from the render thread; the callback runs on this one.
    frameConnection_ = connect(
        window_, &QQuickWindow::frameSwapped, this,
        [this] {
            QObject::disconnect(frameConnection_);
            if (auto callback = std::exchange(nextFrame_, nullptr)) callback();
        },
        Qt::QueuedConnection);
}

void QtEngine::forceRedraw() { window_->update(); }

std::optional<std::intptr_t> QtEngine::handleTopLevelWindowMessage(const WindowMessage&) {
    // Qt handles its own window's messages; nothing reaches the engine separately.
    return std::nullopt;
}

void QtEngine::reloadSystemFonts() {
    // Qt follows font changes of the system by itself.
}

QtViewController::QtViewController(Size size, const Project& project) : view_(std::make_unique<QtView>()) {
    view_->window()->resize(size.width, size.height);
    QString error;
    engine_ = std::make_unique<QtEngine>(project, view_->window(), &error);
    if (!engine_->loaded()) {
        std::fprintf(stderr, "Failed to create view controller.\n%s\n", qPrintable(error));
        engine_.reset();
    }
}

QtViewController::~QtViewController() {
    // Items made by the engine go before the engine itself.
    view_.reset();
    engine_.reset();
}

std::unique_ptr<ViewController> createViewController(Size size, const Project& project) {
    return std::make_unique<QtViewController>(size, project);
}

unsigned monitorDpi(void* monitor) {
    auto* screen = static_cast<QScreen*>(monitor);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<unsigned>(screen->logicalDotsPerInch()) : 96u;
}

void resyncOutputStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
}

}  // namespace velmorant::engine
