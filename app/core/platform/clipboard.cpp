/*
 * Reaches the system clipboard only through a running QGuiApplication; a plain QCoreApplication,
 * or none at all, makes both calls do nothing.
 */
#include "core/platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace velmorant {

void copyPlainText(const QString& text) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) app->clipboard()->setText(text);
}

QString clipboardPlainText() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return app->clipboard()->text();
    return {};
}

}  // namespace velmorant
