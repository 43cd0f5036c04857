/*
 * Sends a page model's raised errors to the snack bar of its page, or to the log when the page is
 * not shown. It also re-emits changed when the language changes. pageShown walks the model's
 * QObject parents to decide whether the page is visible. Helper methods let subclasses spawn
 * actions, show plain messages, look up keyed sentences and read the language code.
 */
#include "core/widgets/feedback_screen_model.h"

#include "core/errors/error_handlers.h"
#include "core/errors/localized_error.h"
#include "core/l10n/language_code.h"
#include "core/l10n/localization_scope.h"
#include "core/utils/guarded.h"
#include "core/widgets/snack_bar_host.h"

#include <QQuickItem>
#include <stdexcept>

namespace velmorant {
namespace {

SnackBarHost& hostOf(QObject* context) {
    SnackBarHost* host = SnackBarHost::nearest(context);
    if (!host) throw std::logic_error("no snack-bar host is shown for this page");
    return *host;
}

// Awaits the action and drops its bool result, so the action can be spawned as a Task<>.
Task<> awaitOutcome(Task<bool> action) { co_await std::move(action); }

}  // namespace

FeedbackScreenModel::FeedbackScreenModel(QObject* parent) : ScreenModel(parent) {
    connect(this, &ScreenModel::errorRaised, this, [this](const QString& message) {
        guarded([&] {
            // Checking first keeps an error off a page that is no longer shown, and keeps hostOf
            // from throwing when no host is found.
            if (!pageShown()) {
                reportInfo(QStringLiteral("%1: not shown, its page is closed: %2")
                               .arg(QString::fromLatin1(metaObject()->className()), message));
                return;
            }
            hostOf(this).show(message, SnackBarStyle::error);
        });
    });
    connect(&LocalizationScope::instance(), &LocalizationScope::languageChanged, this, &ScreenModel::changed);
}

bool FeedbackScreenModel::pageShown() const {
    if (!active()) return false;
    // The first SnackBarHost or QQuickItem among the parents decides the answer. An active model
    // with no such ancestor counts as shown.
    for (const QObject* o = parent(); o; o = o->parent()) {
        if (qobject_cast<const SnackBarHost*>(o)) return true;
        // The page's item leaves the window when the page closes, before it is deleted.
        if (const auto* item = qobject_cast<const QQuickItem*>(o)) return item->isVisible() && item->window();
    }
    return true;
}

void FeedbackScreenModel::start(Task<bool> action) { spawn(awaitOutcome(std::move(action))); }

void FeedbackScreenModel::showMessage(const QString& text) {
    guarded([&] { hostOf(this).show(text, SnackBarStyle::plain); });
}

QString FeedbackScreenModel::sentenceFor(const std::optional<QString>& key) {
    // No key gives an empty string and does no lookup.
    return key ? localizedErrorKey(LocalizationScope::instance().texts(), *key) : QString();
}

QString FeedbackScreenModel::currentLanguageCode() {
    return canonicalLanguageCode(LocalizationScope::instance().localeName());
}

}  // namespace velmorant
