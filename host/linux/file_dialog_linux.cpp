/*
 * Builds a Qt file dialog from the request, opens it without blocking, and answers `done` from
 * whichever of its two signals comes first.
 */
#include "linux/file_dialog_linux.h"

#include <QFileDialog>
#include <QStandardPaths>
#include <QStringList>

#include <memory>

namespace velmorant::host {

void LinuxFileDialog::openFile(engine::OpenFileRequest request, std::function<void(std::optional<std::string>)> done) {
    QStringList patterns;
    for (const std::string& pattern : request.patterns) patterns << QString::fromStdString(pattern);
    // Starts in the user's pictures folder; with no parent, the dialog is tied to no window.
    auto* dialog = new QFileDialog(nullptr, QString::fromStdString(request.title),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    // Deleted once closed; the two lambdas use the dialog as their context object, so their
    // connections go with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // For example, label "Images" with patterns "*.jpg" and "*.png" gives "Images (*.jpg *.png)".
    dialog->setNameFilter(QString::fromStdString(request.filterLabel) + QStringLiteral(" (") + patterns.join(u' ') +
                          u')');
    dialog->setWindowModality(Qt::ApplicationModal);
    // `done` runs once: on a chosen file, or when the dialog closes without one.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done, answered](const QString& file) {
        if (std::exchange(*answered, true)) return;
        // An empty selection is reported as a cancel.
        done(file.isEmpty() ? std::nullopt : std::optional(file.toStdString()));
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [done, answered](int) {
        if (std::exchange(*answered, true)) return;
        done(std::nullopt);
    });
    dialog->open();
}

}  // namespace velmorant::host
