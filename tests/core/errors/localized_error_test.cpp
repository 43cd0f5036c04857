/*
 * Checks that localizedErrorKey turns a key or reason code into the right sentence in English,
 * Spanish and Portuguese, and that localizedError picks the sentence for a raised failure. The
 * first pair of slots is table-driven over keys, including groups of codes that share one sentence
 * and keys that fall back to the generic sentence. The second pair feeds exception pointers, some
 * built straight from app exception classes and some produced by mapFailure from CloudFailure
 * values, so the mapping and the localization are exercised together. QTest runs each data slot's
 * rows through the slot of the same name without the suffix.
 */
#include "core/errors/app_exception.h"
#include "core/errors/localized_error.h"
#include "core/errors/map_failure.h"
#include "l10n/generated/app_localizations.h"
#include "velmorant/cloud/cloud_failure.h"

#include <QJsonObject>
#include <QTest>
#include <stdexcept>

using namespace velmorant;
using cloud::CloudFailure;
using cloud::FailureOrigin;

// Registers std::exception_ptr with the meta-type system so it can be stored in a QTest data
// column and read back by QFETCH.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// Takes the language tag as a Latin-1 C string and returns the localization table by reference;
// the tests only read from it within the comparing statement.
const AppLocalizations& texts(const char* language) { return lookupAppLocalizations(QString::fromLatin1(language)); }

// Builds a server-function CloudFailure with the given code, an empty message and details of the
// form {"reason": reason}, then runs it through mapFailure, so rows see the app exception the
// mapping produces rather than the raw failure.
std::exception_ptr functionFailure(const char* code, const char* reason) {
    // The reason sits under the "reason" key of a details object, the only shape from which the
    // mapping reads it.
    return mapFailure(std::make_exception_ptr(CloudFailure(FailureOrigin::functions, QString::fromLatin1(code), {},
                                                           QJsonObject{{"reason", QString::fromLatin1(reason)}})));
}

}  // namespace

class LocalizedErrorTest : public QObject {
    Q_OBJECT

private slots:
    // Keys and reason codes, each in the three languages; rows that share a sentence included.
    void keys_data() {
        // Columns are streamed in this order by every row: the key, then the English, Spanish and
        // Portuguese sentences.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("es");
        QTest::addColumn<QString>("pt");
        QTest::newRow("errorInvalidVin")
            << "errorInvalidVin"
            << "The VIN must be 17 characters and cannot contain the letters I, O or Q."
            << "El serial (VIN) debe tener 17 caracteres y no incluye las letras I, O ni Q."
            << "O chassi (VIN) deve ter 17 caracteres e não pode conter as letras I, O ou Q.";
        QTest::newRow("errorRequiredField") << "errorRequiredField"
                                            << "This field is required."
                                            << "Este campo es obligatorio."
                                            << "Este campo é obrigatório.";
        QTest::newRow("errorOdometerLowerThanCurrent") << "errorOdometerLowerThanCurrent"
                                                       << "The odometer cannot be lower than the last reading."
                                                       << "El kilometraje no puede ser menor al último registrado."
                                                       << "A quilometragem não pode ser menor que a última registrada.";
        // These three invite codes share one sentence; each becomes its own row named after the
        // code, so a failing row points at the exact code.
        for (const char* key : {"INVITE_INVALID", "INVALID_CODE", "INVALID_INVITE"}) {
            QTest::newRow(key) << key << "That invite code isn't valid."
                               << "El código de invitación no es válido."
                               << "Este código de convite não é válido.";
        }
        QTest::newRow("INVITE_EXPIRED") << "INVITE_EXPIRED"
                                        << "This invite code has expired."
                                        << "Este código de invitación ya venció."
                                        << "Este código de convite expirou.";
        QTest::newRow("NOT_ADMIN") << "NOT_ADMIN"
                                   << "You don't have permission to do this."
                                   << "No tienes permiso para hacer esto."
                                   << "Você não tem permissão para fazer isso.";
        QTest::newRow("SLOT_FULL") << "SLOT_FULL"
                                   << "That time slot is no longer available. Pick another one."
                                   << "Ese horario ya no está disponible. Elige otro."
                                   << "Esse horário não está mais disponível. Escolha outro.";
        // Three authentication codes share the credential sentence in every language.
        for (const char* key : {"invalid-credential", "wrong-password", "user-not-found"}) {
            QTest::newRow(key) << key << "Wrong email or password."
                               << "Correo o contraseña incorrectos."
                               << "E-mail ou senha incorretos.";
        }
        for (const char* key : {"operation-not-allowed", "user-disabled"}) {
            QTest::newRow(key) << key << "That sign-in method is not enabled yet."
                               << "Ese método de acceso no está habilitado todavía."
                               << "Esse método de acesso ainda não está habilitado.";
        }
        for (const char* key : {"invalid-verification-code", "session-expired"}) {
            QTest::newRow(key) << key << "That code is not correct."
                               << "El código que ingresaste no es correcto."
                               << "O código digitado não está correto.";
        }
        // An authentication code and an app key both reach the same phone sentence, so each
        // spelling is checked on its own row.
        for (const char* key : {"invalid-phone-number", "errorInvalidPhone"}) {
            QTest::newRow(key) << key << "Enter a valid phone number including the country code."
                               << "Ingresa un teléfono válido con código de país."
                               << "Digite um telefone válido com o código do país.";
        }
        for (const char* key : {"invalid-email", "errorInvalidEmail"}) {
            QTest::newRow(key) << key << "Enter a valid email address."
                               << "Ingresa un correo electrónico válido."
                               << "Digite um e-mail válido.";
        }
        QTest::newRow("sign-in-no-id-token")
            << "sign-in-no-id-token"
            << "Google did not return the sign-in credentials. This is an app configuration problem, not an issue "
               "with your account."
            << "Google no devolvió las credenciales del inicio de sesión. Es un problema de configuración de la app, "
               "no de tu cuenta."
            << "O Google não devolveu as credenciais do login. É um problema de configuração do app, não da sua conta.";
        // The fallback sentence, indexed as English, Spanish, Portuguese, expected for any key
        // without a sentence of its own.
        const char* generic[] = {"Something went wrong. Please try again.", "Algo salió mal. Inténtalo de nuevo.",
                                 "Algo deu errado. Tente novamente."};
        QTest::newRow("unknown key") << "errorMessageTooLong" << generic[0] << generic[1] << generic[2];
        // A lower-case spelling of SLOT_FULL gets the generic sentence, showing that the lookup
        // compares keys exactly.
        QTest::newRow("keys are case-sensitive") << "slot_full" << generic[0] << generic[1] << generic[2];
        // An empty key matches nothing and also falls back to the generic sentence.
        QTest::newRow("empty key") << "" << generic[0] << generic[1] << generic[2];
    }
    // One row is checked in all three languages, so a sentence missing or wrong in just one
    // language fails that row.
    void keys() {
        QFETCH(QString, key);
        QFETCH(QString, en);
        QFETCH(QString, es);
        QFETCH(QString, pt);
        QCOMPARE(localizedErrorKey(texts("en"), key), en);
        QCOMPARE(localizedErrorKey(texts("es"), key), es);
        QCOMPARE(localizedErrorKey(texts("pt"), key), pt);
    }

    // A reason with a sentence of its own wins; a reason without one falls back to the kind.
    void failures_data() {
        // Each row carries the exception itself, the language tag passed to
        // lookupAppLocalizations, and the expected sentence.
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("sentence");
        // Wraps a reason code in a ConflictException so rows can vary only the reason.
        const auto conflict = [](const char* reason) {
            return std::make_exception_ptr(ConflictException(QString::fromLatin1(reason)));
        };
        QTest::newRow("own sentence") << conflict("INVITE_EXPIRED") << "en"
                                      << "This invite code has expired.";
        // A ValidationException whose reason has no sentence falls back to the validation kind's
        // sentence, not the generic one.
        QTest::newRow("reason without sentence: kind")
            << std::make_exception_ptr(ValidationException(QStringLiteral("errorMessageTooLong"))) << "en"
            << "Check the information and try again.";
        QTest::newRow("auth code without sentence: kind")
            << std::make_exception_ptr(ValidationException(QStringLiteral("invalid-verification-id"))) << "pt"
            << "Confira os dados e tente de novo.";
        QTest::newRow("unknown with unknown reason")
            << std::make_exception_ptr(UnknownException(QStringLiteral("BOOM"))) << "es"
            << "Algo salió mal. Inténtalo de nuevo.";
        // The reason's sentence wins even when it belongs to another kind: a ValidationException
        // carrying NOT_ADMIN gets the permission sentence.
        QTest::newRow("reason of another kind's sentence")
            << std::make_exception_ptr(ValidationException(QStringLiteral("NOT_ADMIN"))) << "en"
            << "You don't have permission to do this.";
        // With no reason at all, the kind alone picks the sentence.
        QTest::newRow("conflict without reason") << std::make_exception_ptr(ConflictException()) << "es"
                                                 << "Alguien se te adelantó. Vuelve a intentarlo.";
        QTest::newRow("not found") << std::make_exception_ptr(NotFoundException()) << "pt"
                                   << "Não encontramos o que você procurava.";
        QTest::newRow("network") << std::make_exception_ptr(NetworkException()) << "en"
                                 << "You're offline. Check your connection and try again.";
        // A standard exception that is not an app failure gets the generic sentence.
        QTest::newRow("not an app failure") << std::make_exception_ptr(std::runtime_error("x")) << "pt"
                                            << "Algo deu errado. Tente novamente.";
        // From the cloud's answers, through the failure mapping.
        QTest::newRow("NOT_ADMIN is dropped for permission-denied")
            << functionFailure("permission-denied", "NOT_ADMIN") << "en"
            << "You don't have permission to do this.";
        // For failed-precondition the mapping keeps the reason, so the specific invite sentence is
        // shown instead of the conflict kind's sentence.
        QTest::newRow("INVITE_EXPIRED kept for failed-precondition")
            << functionFailure("failed-precondition", "INVITE_EXPIRED") << "en"
            << "This invite code has expired.";
        // not-found drops its reason during mapping, so the row expects the not-found kind's
        // sentence.
        QTest::newRow("DEALERSHIP_NOT_FOUND dropped for not-found")
            << functionFailure("not-found", "DEALERSHIP_NOT_FOUND") << "en"
            << "We couldn't find what you were looking for.";
        // Authentication failures keep their code as the reason, and this code has a sentence of
        // its own.
        QTest::newRow("wrong-password") << mapFailure(std::make_exception_ptr(
                                               CloudFailure(FailureOrigin::authentication, "wrong-password")))
                                        << "en"
                                        << "Wrong email or password.";
        QTest::newRow("user-disabled") << mapFailure(std::make_exception_ptr(
                                              CloudFailure(FailureOrigin::authentication, "user-disabled")))
                                       << "es"
                                       << "Ese método de acceso no está habilitado todavía.";
        // The offline authentication code is not kept as a reason, so the network kind's sentence
        // is shown.
        QTest::newRow("network-request-failed")
            << mapFailure(
                   std::make_exception_ptr(CloudFailure(FailureOrigin::authentication, "network-request-failed")))
            << "pt"
            << "Você está sem conexão. Verifique a internet e tente de novo.";
        // A store permission-denied maps to the permission kind, and that kind's sentence is
        // shown.
        QTest::newRow("store permission-denied")
            << mapFailure(std::make_exception_ptr(CloudFailure(FailureOrigin::store, "permission-denied"))) << "es"
            << "No tienes permiso para hacer esto.";
    }
    void failures() {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, language);
        QFETCH(QString, sentence);
        // localizedError takes the table for the row's language and the exception pointer, and
        // returns the sentence it chose.
        QCOMPARE(localizedError(lookupAppLocalizations(language), error), sentence);
    }
};

// Runs the slots without a GUI application; the moc include supplies the meta-object code for this
// Q_OBJECT class declared in a source file.
QTEST_GUILESS_MAIN(LocalizedErrorTest)
#include "localized_error_test.moc"
