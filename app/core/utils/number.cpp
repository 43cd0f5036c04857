/*
 * Implements Number's conversions, arithmetic, equality and hash over its qint64-or-double
 * variant. Arithmetic stays in integers through overflow-checked builtins and switches to doubles
 * when needed. Mixed kinds compare through their double values, and qHash always hashes the
 * double, so 1 == 1.0 and both hash alike.
 */
#include "core/utils/number.h"

#include <QHash>
#include <cmath>
#include <limits>

namespace velmorant {

double Number::toDouble() const {
    return std::visit([](auto v) { return double(v); }, value_);
}

qint64 Number::truncated() const {
    if (const auto* integer = std::get_if<qint64>(&value_)) return *integer;
    const double real = std::get<double>(value_);
    // NaN has no integer, so it reads as 0.
    if (std::isnan(real)) return 0;
    constexpr double limit = 9.2233720368547748e18;  // 2^63, the first double past qint64
    // Doubles out of range, infinities included, are clamped before the cast: 1e19 gives the
    // qint64 maximum.
    if (real >= limit) return std::numeric_limits<qint64>::max();
    if (real <= -limit) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(real));
}

QVariant Number::toVariant() const {
    // Keeps the stored kind, so an integer is written back as qint64 and a real as double.
    return std::visit([](auto v) { return QVariant::fromValue(v); }, value_);
}

QString Number::toString() const {
    return std::visit([](auto v) { return QString::number(v); }, value_);
}

namespace {

template <typename IntegerOp, typename RealOp>
Number combine(const Number& a, const Number& b, IntegerOp integerOp, RealOp realOp) {
    if (a.isInteger() && b.isInteger()) {
        qint64 result = 0;
        // The builtin returns true on overflow. In that case the integers are added again as
        // doubles: the qint64 maximum plus 1 gives about 9.22e18 as a real.
        if (!integerOp(a.truncated(), b.truncated(), &result)) return Number(result);
    }
    return Number(realOp(a.toDouble(), b.toDouble()));
}

}  // namespace

Number Number::operator+(const Number& other) const {
    return combine(
        *this, other, [](qint64 x, qint64 y, qint64* r) { return __builtin_add_overflow(x, y, r); },
        [](double x, double y) { return x + y; });
}

Number Number::operator-(const Number& other) const {
    return combine(
        *this, other, [](qint64 x, qint64 y, qint64* r) { return __builtin_sub_overflow(x, y, r); },
        [](double x, double y) { return x - y; });
}

Number Number::operator*(const Number& other) const {
    return combine(
        *this, other, [](qint64 x, qint64 y, qint64* r) { return __builtin_mul_overflow(x, y, r); },
        [](double x, double y) { return x * y; });
}

bool Number::operator==(const Number& other) const {
    // Two integers compare exactly, because doubles would merge distinct values above 2^53.
    if (isInteger() && other.isInteger()) return std::get<qint64>(value_) == std::get<qint64>(other.value_);
    return toDouble() == other.toDouble();
}

size_t qHash(const Number& number, size_t seed) {
    // Through the double value, so 1 and 1.0 hash alike.
    const double value = number.toDouble();
    // -0.0 is folded into 0.0, since the two compare equal and must hash alike.
    return ::qHash(value == 0.0 ? 0.0 : value, seed);
}

}  // namespace velmorant
