/*
 * Implements the desktop picker on the host's file dialog plugin. pickImage opens one file dialog
 * filtered to the formats Qt's image reader supports. It then waits on a DialogAnswer until the
 * dialog's callback reports a path or none. A camera request and lost-photo recovery always answer
 * none.
 */
#include "core/photos/platform_image_picker.h"

#include "core/l10n/localization_scope.h"
#include "core/platform/engine_binding.h"
#include "core/state/providers.h"

#include "velmorant/engine/file_dialog.h"
#include "velmorant/engine/plugin_names.h"

#include <QCoroSignal>
#include <QImageReader>
#include <QObject>

namespace velmorant {
namespace {

// Carries the dialog's answer back into the waiting coroutine.
class DialogAnswer : public QObject {
    Q_OBJECT
public:
    std::optional<QString> path;
    // Set before done is emitted, so pickImage can tell that an answer already arrived.
    bool answered = false;
    void answer(std::optional<QString> chosen) {
        path = std::move(chosen);
        answered = true;
        emit done();
    }
signals:
    void done();
};

// One "*.<format>" pattern per format the decoder reads; for example, "png" gives "*.png".
std::vector<std::string> readablePatterns() {
    std::vector<std::string> patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.push_back("*." + format.toStdString());
    return patterns;
}

}  // namespace

Task<std::optional<QString>> FileDialogImagePicker::pickImage(ImagePickRequest request) {
    if (request.source != PhotoSource::gallery) co_return std::nullopt;  // no camera on the desktop
    auto dialog = std::static_pointer_cast<engine::FileDialog>(
        EngineBinding::ensureInitialized().plugin(engine::plugins::kFileDialog));
    // A missing plugin is reported as the platform's own failure, not as a cancelled pick.
    if (!dialog) throw PlatformPickerError("The host published no file dialog.");
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    engine::OpenFileRequest open;
    open.title = texts.photoChooseFromGallery().toStdString();
    open.filterLabel = texts.photoImageFiles().toStdString();
    open.patterns = readablePatterns();

    auto answer = std::make_shared<DialogAnswer>();
    // The callback holds only a weak reference, so an answer arriving after this coroutine has
    // ended finds nothing and does nothing.
    std::weak_ptr<DialogAnswer> weak = answer;
    dialog->openFile(std::move(open), [weak](std::optional<std::string> path) {
        if (auto waiting = weak.lock())
            waiting->answer(path ? std::optional(QString::fromStdString(*path)) : std::nullopt);
    });
    // The callback may already have run inside openFile; waiting only when no answer exists avoids
    // waiting for a done signal that was emitted before anyone listened.
    if (!answer->answered) co_await qCoro(answer.get(), &DialogAnswer::done);
    co_return answer->path;
}

Task<std::optional<QString>> FileDialogImagePicker::retrieveLostImage() { co_return std::nullopt; }

const Provider<std::shared_ptr<PlatformImagePicker>> platformImagePickerProvider(
    [](Ref&) -> std::shared_ptr<PlatformImagePicker> { return std::make_shared<FileDialogImagePicker>(); });

}  // namespace velmorant

#include "platform_image_picker.moc"
