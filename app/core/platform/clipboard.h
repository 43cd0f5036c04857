#pragma once
// The system clipboard, plain text only (codes the staff copy for their customers and colleagues).

#include <QString>

namespace velmorant {

// Puts `text` on the clipboard; nothing happens without a GUI application (tests without one).
void copyPlainText(const QString& text);
// The clipboard's plain text; empty without a GUI application.
QString clipboardPlainText();

}  // namespace velmorant
