/*
 * Turns message keys, server reason codes, authentication codes and app failures into sentences of
 * a given `AppLocalizations`. Each key maps to a member-function pointer of that class, invoked on
 * the texts passed in, so one table serves every language. An app failure tries its reason first
 * and falls back to a sentence chosen by its kind.
 */
#include "core/errors/localized_error.h"

#include "core/errors/app_exception.h"
#include "l10n/generated/app_localizations.h"

#include <QHash>

namespace velmorant {
namespace {

using Sentence = QString (AppLocalizations::*)() const;

// Message keys of the app, server reason codes and authentication codes.
const QHash<QString, Sentence>& sentences() {
    // Built once on first call from the rows below. Several codes share one sentence, e.g.
    // "wrong-password", "user-not-found" and "invalid-credential" all give the wrong-credentials
    // sentence.
    static const QHash<QString, Sentence> table = [] {
        const std::pair<const char*, Sentence> rows[] = {
            {"errorInvalidVin", &AppLocalizations::errorInvalidVin},
            {"errorInvalidPlate", &AppLocalizations::errorInvalidPlate},
            {"errorInvalidPhone", &AppLocalizations::errorInvalidPhone},
            {"errorInvalidEmail", &AppLocalizations::errorInvalidEmail},
            {"errorInvalidOdometer", &AppLocalizations::errorInvalidOdometer},
            {"errorOdometerLowerThanCurrent", &AppLocalizations::errorOdometerLowerThanCurrent},
            {"errorRequiredField", &AppLocalizations::errorRequiredField},
            {"INVITE_INVALID", &AppLocalizations::errorInviteInvalid},
            {"INVALID_CODE", &AppLocalizations::errorInviteInvalid},
            {"INVITE_EXPIRED", &AppLocalizations::errorInviteExpired},
            {"INVITE_ALREADY_USED", &AppLocalizations::errorInviteAlreadyUsed},
            {"ALREADY_IN_DEALERSHIP", &AppLocalizations::errorAlreadyInDealership},
            {"DEALERSHIP_NOT_FOUND", &AppLocalizations::errorDealershipNotFound},
            {"INVALID_DEALERSHIP_DATA", &AppLocalizations::errorInvalidDealershipData},
            {"INVALID_INVITE", &AppLocalizations::errorInviteInvalid},
            {"NOT_ADMIN", &AppLocalizations::errorPermissionDenied},
            {"SLOT_FULL", &AppLocalizations::errorSlotFull},
            {"weak-password", &AppLocalizations::errorWeakPassword},
            {"email-already-in-use", &AppLocalizations::errorEmailAlreadyInUse},
            {"invalid-email", &AppLocalizations::errorInvalidEmail},
            {"invalid-credential", &AppLocalizations::errorWrongCredentials},
            {"wrong-password", &AppLocalizations::errorWrongCredentials},
            {"user-not-found", &AppLocalizations::errorWrongCredentials},
            {"too-many-requests", &AppLocalizations::errorTooManyRequests},
            {"operation-not-allowed", &AppLocalizations::errorSignInMethodDisabled},
            {"user-disabled", &AppLocalizations::errorSignInMethodDisabled},
            {"invalid-verification-code", &AppLocalizations::errorInvalidVerificationCode},
            {"session-expired", &AppLocalizations::errorInvalidVerificationCode},
            {"invalid-phone-number", &AppLocalizations::errorInvalidPhone},
            {"sign-in-cancelled", &AppLocalizations::errorSignInCancelled},
            {"sign-in-no-id-token", &AppLocalizations::errorSignInNoIdToken},
        };
        QHash<QString, Sentence> byKey;
        // Keys are ASCII, so the Latin-1 conversion keeps them exact; a repeated key would keep
        // only its last row.
        for (const auto& [key, sentence] : rows) byKey.insert(QString::fromLatin1(key), sentence);
        return byKey;
    }();
    return table;
}

// The unknown kind breaks out of the switch to the generic sentence, as does any value outside the
// enumeration.
Sentence kindSentence(AppException::Kind kind) {
    switch (kind) {
    case AppException::Kind::network: return &AppLocalizations::errorNetwork;
    case AppException::Kind::permissionDenied: return &AppLocalizations::errorPermissionDenied;
    case AppException::Kind::notFound: return &AppLocalizations::errorNotFound;
    case AppException::Kind::validation: return &AppLocalizations::errorValidation;
    case AppException::Kind::conflict: return &AppLocalizations::errorConflict;
    case AppException::Kind::unknown: break;
    }
    return &AppLocalizations::errorGeneric;
}

}  // namespace

QString localizedErrorKey(const AppLocalizations& texts, const QString& key) {
    // `value` returns the generic sentence's member when the key is missing, and the chosen member
    // is then called on `texts`, so the result is always in that language.
    const Sentence sentence = sentences().value(key, &AppLocalizations::errorGeneric);
    return (texts.*sentence)();
}

QString localizedError(const AppLocalizations& texts, const AppException& error) {
    if (error.reason()) {
        const QString own = localizedErrorKey(texts, *error.reason());
        // A reason without its own sentence yields the generic text, detected by comparing
        // strings. E.g. ConflictException("INVITE_EXPIRED") gives the expired-invite sentence,
        // while ConflictException("XYZ") falls through to the conflict sentence; a reason whose
        // sentence equals the generic text also falls through.
        if (own != texts.errorGeneric()) return own;
    }
    return (texts.*kindSentence(error.kind()))();
}

QString localizedError(const AppLocalizations& texts, const std::exception_ptr& error) {
    // Anything `asAppException` does not recognise as an app failure gets the generic sentence.
    if (const AppException* failure = asAppException(error)) return localizedError(texts, *failure);
    return texts.errorGeneric();
}

}  // namespace velmorant
