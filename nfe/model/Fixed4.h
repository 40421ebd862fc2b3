#pragma once

#include <QString>
#include <QtGlobal>

#include <compare>
#include <concepts>

namespace qv::nfe {

// Money, rates, quantities and weights of the document model: a decimal
// number with exactly four places, held as the value times 10 000 in a 64-bit
// integer so that sums and comparisons are exact. A double is rounded to
// four places half away from zero on its decimal value (1.23456 -> 1.2346).
class Fixed4 {
public:
    constexpr Fixed4() = default;
    template <std::integral T> constexpr Fixed4(T whole) : m_raw(qint64(whole) * kScale) {}
    Fixed4(double value);

    static constexpr Fixed4 FromRaw(qint64 raw) {
        Fixed4 f;
        f.m_raw = raw;
        return f;
    }

    constexpr qint64 Raw() const { return m_raw; }
    double ToDouble() const { return double(m_raw) / kScale; }
    constexpr bool IsZero() const { return m_raw == 0; }

    // Exact decimal text with '.' and four decimals: "-12.3400".
    QString ToDecimalText() const;

    friend constexpr bool operator==(Fixed4, Fixed4) = default;
    friend constexpr std::strong_ordering operator<=>(Fixed4 a, Fixed4 b) {
        return a.m_raw <=> b.m_raw;
    }
    friend constexpr Fixed4 operator+(Fixed4 a, Fixed4 b) { return FromRaw(a.m_raw + b.m_raw); }
    friend constexpr Fixed4 operator-(Fixed4 a, Fixed4 b) { return FromRaw(a.m_raw - b.m_raw); }
    Fixed4& operator+=(Fixed4 other) {
        m_raw += other.m_raw;
        return *this;
    }

    static constexpr qint64 kScale = 10000;

private:
    qint64 m_raw = 0;
};

} // namespace qv::nfe
