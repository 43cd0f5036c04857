/*
 * Checks Formatters' locale-aware text for dates, distances and money in English, Spanish and
 * Portuguese. Each kind is a data-driven test. Its _data function lists the language, the input
 * and the exact expected string, and its test function compares one Formatters call against that
 * string. Several expected strings contain the special spaces defined at the top. Those spaces
 * must match exactly, so any change in how the locale formats them shows up as a mismatch.
 */
#include "core/utils/formatters.h"

#include <QTest>

using namespace velmorant;

namespace {

// ICU's narrow no-break space before the day period, and the no-break space of currency patterns.
const QString nnbsp = QString(QChar(0x202F));
const QString nbsp = QString(QChar(0x00A0));

}  // namespace

class FormattersTest : public QObject {
    Q_OBJECT

private slots:
    // A local time, so the rows hold in any time zone.
    void dates_data() {
        // dateShort includes the weekday and dateTime does not. English uses the 12-hour clock
        // with nnbsp before PM, while Spanish and Portuguese use the 24-hour clock.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("dateShort");
        QTest::addColumn<QString>("timeOnly");
        QTest::addColumn<QString>("dateTime");
        QTest::newRow("en") << "en"
                            << "Sun, Dec 14, 2025"
                            << "3:05" + nnbsp + "PM"
                            << "Dec 14, 2025, 3:05" + nnbsp + "PM";
        QTest::newRow("es") << "es"
                            << "dom, 14 dic 2025"
                            << "15:05"
                            << "14 dic 2025, 15:05";
        QTest::newRow("pt") << "pt"
                            << "dom., 14 de dez. de 2025"
                            << "15:05"
                            << "14 de dez. de 2025, 15:05";
    }
    void dates() {
        QFETCH(QString, language);
        QFETCH(QString, dateShort);
        QFETCH(QString, timeOnly);
        QFETCH(QString, dateTime);
        // The time is 15:05:42. No expected text shows seconds, so this also checks that seconds
        // are dropped.
        const QDateTime afternoon(QDate(2025, 12, 14), QTime(15, 5, 42));
        QCOMPARE(Formatters::dateShort(afternoon, language), dateShort);
        // The QDate overload must give the same text as the QDateTime one.
        QCOMPARE(Formatters::dateShort(afternoon.date(), language), dateShort);
        QCOMPARE(Formatters::timeOnly(afternoon, language), timeOnly);
        QCOMPARE(Formatters::dateTime(afternoon, language), dateTime);
    }

    // A default-constructed QDateTime is invalid and must give an empty string, not partial text.
    void invalidDateGivesEmptyText() {
        QCOMPARE(Formatters::dateTime(QDateTime(), "en"), QString());
        QCOMPARE(Formatters::dateShort(QDateTime(), "es"), QString());
    }

    void kilometres_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        // Grouping follows the language: a comma in English, and a dot in Spanish and Portuguese.
        // Zero still carries the unit.
        QTest::newRow("en grouped") << "en" << qint64(12500) << "12,500 km";
        QTest::newRow("es grouped") << "es" << qint64(12500) << "12.500 km";
        QTest::newRow("pt grouped") << "pt" << qint64(1250000) << "1.250.000 km";
        QTest::newRow("zero") << "en" << qint64(0) << "0 km";
    }
    void kilometres() {
        QFETCH(QString, language);
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(Formatters::km(value, language), text);
    }

    void money_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        // Known codes match in any case, so "mxn" also gives MX$. A code without a symbol here is
        // printed exactly as given, followed by a space. This covers JPY, PEN and the lower-case
        // "pen", which is not upper-cased.
        QTest::newRow("MXN en") << "en" << 1234.5 << "MXN"
                                << "MX$1,234.50";
        QTest::newRow("mxn compared in capitals") << "en" << 1234.5 << "mxn"
                                                  << "MX$1,234.50";
        QTest::newRow("USD en") << "en" << 1234.5 << "USD"
                                << "US$1,234.50";
        QTest::newRow("COP en") << "en" << 1234.5 << "COP"
                                << "COL$1,234.50";
        QTest::newRow("ARS en") << "en" << 99.0 << "ARS"
                                << "AR$99.00";
        // CLP and JPY show no decimals, so 98765.4 appears as 98,765.
        QTest::newRow("CLP has no decimals") << "en" << 98765.4 << "CLP"
                                             << "CL$98,765";
        QTest::newRow("JPY: no decimals, code as symbol") << "en" << 98765.4 << "JPY"
                                                          << "JPY 98,765";
        QTest::newRow("PEN: code and a space") << "en" << 1234.5 << "PEN"
                                               << "PEN 1,234.50";
        QTest::newRow("unknown code kept as given") << "en" << 1234.5 << "pen"
                                                    << "pen 1,234.50";
        QTest::newRow("code that is no currency") << "en" << 1234.5 << "EURO"
                                                  << "EURO 1,234.50";
        // Spanish puts the symbol after the number, and Portuguese puts it before. Both use nbsp
        // between number and symbol, and both swap the grouping and decimal marks.
        QTest::newRow("MXN es") << "es" << 1234.5 << "MXN"
                                << "1.234,50" + nbsp + "MX$";
        QTest::newRow("BRL pt") << "pt" << 1234.5 << "BRL"
                                << "R$" + nbsp + "1.234,50";
        QTest::newRow("CLP pt") << "pt" << 98765.4 << "CLP"
                                << "CL$" + nbsp + "98.765";
        // The minus sign goes before the symbol.
        QTest::newRow("negative") << "en" << -5.0 << "USD"
                                  << "-US$5.00";
    }
    void money() {
        QFETCH(QString, language);
        QFETCH(double, amount);
        QFETCH(QString, code);
        QFETCH(QString, text);
        QCOMPARE(Formatters::money(amount, code, language), text);
    }
};

QTEST_GUILESS_MAIN(FormattersTest)
#include "formatters_test.moc"
