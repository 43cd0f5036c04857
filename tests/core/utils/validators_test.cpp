/*
 * Checks the field validators. Each one takes an optional string and returns an empty optional
 * when the input passes, or an error key when it fails. One table-driven test stores each
 * validator as an integer next to its input and expected result, and calls it back through the
 * Check type. A second table checks plate normalisation. Normalisation keeps only unaccented
 * letters and digits and upper-cases them.
 */
#include "core/utils/validators.h"

#include <QTest>
#include <optional>

using namespace velmorant;

// Registers the optional string type so it can sit in QTest columns and work with QFETCH.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using Check = std::optional<QString> (*)(const std::optional<QString>&);

// Fix Validators::vin's mode flag so both modes fit the one-argument Check signature.
std::optional<QString> vinStrict(const std::optional<QString>& value) { return Validators::vin(value, true); }
std::optional<QString> vinLenient(const std::optional<QString>& value) { return Validators::vin(value, false); }

// An empty optional, which is the result every passing row expects.
const std::optional<QString> passes;

}  // namespace

class ValidatorsTest : public QObject {
    Q_OBJECT

private slots:
    void checks_data() {
        // The function pointer is stored as a quintptr, and checks() casts it back to Check.
        QTest::addColumn<quintptr>("check");
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<std::optional<QString>>("result");
        const auto row = [](const char* name, Check check, std::optional<QString> value,
                            std::optional<QString> result) {
            QTest::newRow(name) << quintptr(check) << value << result;
        };
        const std::optional<QString> none;
        const std::optional<QString> required(QStringLiteral("errorRequiredField"));
        row("required: absent", &Validators::required, none, required);
        // Whitespace-only input counts as absent, while one non-space character passes.
        row("required: spaces only", &Validators::required, QStringLiteral("   \t "), required);
        row("required: one character among spaces", &Validators::required, QStringLiteral("  a  "), passes);

        const std::optional<QString> email(QStringLiteral("errorInvalidEmail"));
        row("email: plain", &Validators::email, QStringLiteral("ana@taller.mx"), passes);
        // Surrounding spaces are trimmed. An inner space, a second @, no dot after @, a trailing
        // dot or a newline inside all fail. Empty and absent input give the same error.
        row("email: surrounding spaces trimmed", &Validators::email, QStringLiteral("  ana@taller.mx "), passes);
        row("email: no dot after @", &Validators::email, QStringLiteral("ana@taller"), email);
        row("email: two @", &Validators::email, QStringLiteral("ana@b@taller.mx"), email);
        row("email: dot at the end", &Validators::email, QStringLiteral("ana@taller."), email);
        row("email: inner space", &Validators::email, QStringLiteral("an a@taller.mx"), email);
        row("email: trailing newline inside", &Validators::email, QStringLiteral("ana@taller.mx\nx"), email);
        row("email: empty", &Validators::email, QString(), email);
        row("email: absent", &Validators::email, none, email);

        const std::optional<QString> phone(QStringLiteral("errorInvalidPhone"));
        // Spaces, parentheses, hyphens and dots are removed before counting. A leading + is
        // required, followed by 8 to 15 digits whose first digit is not 0. Letters and non-ASCII
        // digits fail.
        row("phone: separators removed", &Validators::phoneE164, QStringLiteral("+52 (55) 1234-56.78"), passes);
        row("phone: 8 digits", &Validators::phoneE164, QStringLiteral("+12345678"), passes);
        row("phone: 15 digits", &Validators::phoneE164, QStringLiteral("+123456789012345"), passes);
        row("phone: 7 digits", &Validators::phoneE164, QStringLiteral("+1234567"), phone);
        row("phone: 16 digits", &Validators::phoneE164, QStringLiteral("+1234567890123456"), phone);
        row("phone: first digit 0", &Validators::phoneE164, QStringLiteral("+0234567890"), phone);
        row("phone: no plus", &Validators::phoneE164, QStringLiteral("5212345678"), phone);
        row("phone: letters", &Validators::phoneE164, QStringLiteral("+52 55 CALL ME"), phone);
        row("phone: other-script digits", &Validators::phoneE164, QString::fromUtf8("+٥٢١٢٣٤٥٦٧٨"), phone);
        row("phone: absent", &Validators::phoneE164, none, phone);

        const std::optional<QString> plate(QStringLiteral("errorInvalidPlate"));
        // Length is counted after dropping the hyphen or space. 4 to 10 characters pass, so AB-1
        // (3) and ABCDE-123456 (11) fail. Lower case is accepted.
        row("plate: 4 after dropping the hyphen", &Validators::plate, QStringLiteral("AB-12"), passes);
        row("plate: 3 after dropping the hyphen", &Validators::plate, QStringLiteral("AB-1"), plate);
        row("plate: lower case with a space", &Validators::plate, QStringLiteral("abc 123"), passes);
        row("plate: 10", &Validators::plate, QStringLiteral("ABCDE12345"), passes);
        row("plate: 11", &Validators::plate, QStringLiteral("ABCDE-123456"), plate);
        row("plate: absent", &Validators::plate, none, plate);

        const std::optional<QString> vin(QStringLiteral("errorInvalidVin"));
        // Strict mode requires 17 characters and rejects O. It trims the input and accepts lower
        // case. Lenient mode accepts O; its rows show lengths 5 and 17 passing and 4 and 18
        // failing. Blank input fails in both modes.
        row("vin strict: 17 valid", &vinStrict, QStringLiteral("1HGCM82633A004352"), passes);
        row("vin strict: lower case, trimmed", &vinStrict, QStringLiteral(" 1hgcm82633a004352 "), passes);
        row("vin strict: with O", &vinStrict, QStringLiteral("1HGCM82633O004352"), vin);
        row("vin lenient: with O", &vinLenient, QStringLiteral("1HGCM82633O004352"), passes);
        row("vin strict: 16", &vinStrict, QStringLiteral("1HGCM82633A00435"), vin);
        row("vin strict: 5", &vinStrict, QStringLiteral("AB123"), vin);
        row("vin lenient: 5", &vinLenient, QStringLiteral("AB123"), passes);
        row("vin lenient: 4", &vinLenient, QStringLiteral("AB12"), vin);
        row("vin lenient: 18", &vinLenient, QStringLiteral("1HGCM82633A0043521"), vin);
        row("vin strict: empty", &vinStrict, QString(), vin);
        row("vin lenient: empty", &vinLenient, QStringLiteral("  "), vin);
    }
    void checks() {
        QFETCH(quintptr, check);
        QFETCH(std::optional<QString>, value);
        QFETCH(std::optional<QString>, result);
        // Turns the integer back into the function pointer and calls it. QCOMPARE compares the
        // optionals, so both presence and text must match.
        QCOMPARE(reinterpret_cast<Check>(check)(value), result);
    }

    void normalizePlate_data() {
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("hyphen and space") << std::optional<QString>("ab-12 3") << "AB123";
        QTest::newRow("dots and symbols") << std::optional<QString>("X.Y/Z#9") << "XYZ9";
        // Accented letters are removed, not replaced by plain ones.
        QTest::newRow("accented letters dropped") << std::optional<QString>("ñé12") << "12";
        // Absent input normalises to an empty string.
        QTest::newRow("absent") << std::optional<QString>() << "";
    }
    void normalizePlate() {
        QFETCH(std::optional<QString>, value);
        QFETCH(QString, normalized);
        QCOMPARE(Validators::normalizePlate(value), normalized);
    }
};

QTEST_GUILESS_MAIN(ValidatorsTest)
#include "validators_test.moc"
