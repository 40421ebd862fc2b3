#pragma once

// Generic conversion between coded XML texts and enumeration values.
//
// Every coded field of the DF-e documents is held as an enumeration value and
// written as a short code text. Each field has one constant table of
// (code, value) pairs; the named conversions only hand their table to the two
// routines below, so every table follows the same rules:
//   - reading compares without regard to letter case and without trimming,
//     the last matching pair wins, and an unmatched text gives the value of
//     the table's FIRST pair (not necessarily the enumeration's first value)
//     with ok = false;
//   - writing takes the code of the last pair that carries the value, or the
//     empty text when no pair carries it.
// The order of the pairs is therefore part of each table.

#include <QAnyStringView>
#include <QString>
#include <QUtf8StringView>

#include <cstddef>
#include <optional>
#include <span>

namespace qv::nfe {

template <typename E> struct TEnumCodePair {
    const char* code; // UTF-8; XML codes are plain ASCII, may be empty
    E value;
};

template <typename E>
E TextToEnumValue(bool& ok, const QString& text, std::span<const TEnumCodePair<E>> table) {
    std::optional<E> found;
    for (const TEnumCodePair<E>& pair : table) {
        if (QAnyStringView::compare(text, QUtf8StringView(pair.code), Qt::CaseInsensitive) == 0)
            found = pair.value;
    }
    ok = found.has_value();
    if (ok)
        return *found;
    return table.empty() ? E{} : table.front().value;
}

template <typename E, std::size_t N>
E TextToEnumValue(bool& ok, const QString& text, const TEnumCodePair<E> (&table)[N]) {
    return TextToEnumValue<E>(ok, text, std::span<const TEnumCodePair<E>>(table));
}

template <typename E> QString EnumValueToText(E value, std::span<const TEnumCodePair<E>> table) {
    const char* code = "";
    for (const TEnumCodePair<E>& pair : table) {
        if (pair.value == value)
            code = pair.code;
    }
    return QString::fromUtf8(code);
}

template <typename E, std::size_t N>
QString EnumValueToText(E value, const TEnumCodePair<E> (&table)[N]) {
    return EnumValueToText<E>(value, std::span<const TEnumCodePair<E>>(table));
}

// The text at the value's ordinal in an array holding one text per value.
// A value outside the array (only reachable by casting) gives the empty text
// instead of reading past the end.
template <typename E> QString EnumValueToArrayText(E value, std::span<const char* const> texts) {
    const auto ordinal = static_cast<long long>(value);
    if (ordinal < 0 || static_cast<std::size_t>(ordinal) >= texts.size())
        return QString();
    return QString::fromUtf8(texts[static_cast<std::size_t>(ordinal)]);
}

// Definitions of named conversions: each only hands its table to the generic
// routine and adds no rule of its own.
#define QV_DEFINE_TO_TEXT(Enum, ToText, table)                                                     \
    QString ToText(Enum value) {                                                                   \
        return EnumValueToText(value, table);                                                      \
    }

#define QV_DEFINE_TEXT_TO(Enum, FromText, table)                                                   \
    Enum FromText(bool& ok, const QString& text) {                                                 \
        return TextToEnumValue(ok, text, table);                                                   \
    }

#define QV_DEFINE_CODE_CONVERSION(Enum, ToText, FromText, table)                                   \
    QV_DEFINE_TO_TEXT(Enum, ToText, table)                                                         \
    QV_DEFINE_TEXT_TO(Enum, FromText, table)

} // namespace qv::nfe
