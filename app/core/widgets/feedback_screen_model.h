#pragma once
#include "core/state/screen_model.h"
#include "core/utils/task.h"

#include <QString>
#include <optional>

namespace velmorant {

// A page model whose action errors (`listenForErrors`) appear as the error snack bar of the page's
// snack-bar host, and which can show a plain message there. Its texts follow a change of language:
// `changed` is emitted when the language changes, so getters that read the active texts refresh.
// An error raised while its page is not on screen (closed, covered, or left behind when the session
// changed) goes to the log only, never to the snack bar over the next page.
class FeedbackScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit FeedbackScreenModel(QObject* parent = nullptr);

    // Whether the page is on screen: the model is active and the item it belongs to is visible in
    // a window (a model placed on its snack-bar host directly counts as shown).
    bool pageShown() const;

protected:
    // Lets a controller action run on its own; its failure is the controller's error state.
    static void start(Task<bool> action);
    // A plain snack bar on the page's host.
    void showMessage(const QString& text);
    // The sentence of a message key in the active language; empty for none.
    static QString sentenceFor(const std::optional<QString>& key);
    // The language the app is shown in: "es", "en" or "pt".
    static QString currentLanguageCode();
};

}  // namespace velmorant
