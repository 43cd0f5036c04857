#pragma once
#include <QString>
#include <QVariant>
#include <variant>

namespace velmorant {

// A stored number kept exactly as it was stored (integer or real), compared by numeric value:
// 1 equals 1.0, and equal numbers hash alike.
class Number {
public:
    Number() = default;
    Number(qint64 value) : value_(value) {}       // NOLINT(google-explicit-constructor)
    Number(int value) : value_(qint64(value)) {}  // NOLINT(google-explicit-constructor)
    Number(double value) : value_(value) {}       // NOLINT(google-explicit-constructor)

    bool isInteger() const { return std::holds_alternative<qint64>(value_); }
    double toDouble() const;
    // Toward zero: 2.9 gives 2, -2.9 gives -2.
    qint64 truncated() const;
    // The value as it was stored, for writing it back unchanged.
    QVariant toVariant() const;
    QString toString() const;

    // Exact while both operands are integers and the result fits 64 bits; otherwise real (an
    // integer result that would overflow becomes real, never wraps).
    Number operator+(const Number& other) const;
    Number operator-(const Number& other) const;
    Number operator*(const Number& other) const;
    Number& operator+=(const Number& other) { return *this = *this + other; }

    bool operator==(const Number& other) const;
    bool operator>(qint64 other) const { return toDouble() > double(other); }

private:
    std::variant<qint64, double> value_ = qint64(0);
};

size_t qHash(const Number& number, size_t seed = 0);

}  // namespace velmorant
