#pragma once
#include "platform/locale/MaskText.h"
#include "platform/locale/NumberFormat.h"

#include <QString>
#include <QVariant>
#include <array>

namespace qv {

// How a report field shows its value: a number picture ("#,##0.00",
// "00000"), an edit mask that places the stored characters into literal
// separators ("999.999.999-99"), or a date pattern ("dd/MM/yyyy"). Empty
// (null) values show as empty text under every mask.
class DisplayMask {
public:
    enum class Kind { None, Number, Edit, Date };

    DisplayMask() = default;
    static DisplayMask number(const QString& picture) { return {Kind::Number, picture}; }
    static DisplayMask edit(const QString& mask) { return {Kind::Edit, mask}; }
    static DisplayMask date(const QString& pattern = QStringLiteral("dd/MM/yyyy")) {
        return {Kind::Date, pattern};
    }
    static DisplayMask money() { return number(MoneyPicture()); }
    static DisplayMask cpf() { return edit(QStringLiteral("999.999.999-99")); }
    static DisplayMask cnpj() { return edit(QStringLiteral("99.999.999/9999-99")); }
    static DisplayMask cep() { return edit(QStringLiteral("99.999-999")); }
    static DisplayMask phone() { return edit(QStringLiteral("(99)9999-9999")); }

    Kind kind() const { return kind_; }
    const QString& pattern() const { return pattern_; }
    bool isNone() const { return kind_ == Kind::None; }

    QString apply(const QVariant& value) const;

private:
    DisplayMask(Kind kind, const QString& pattern) : kind_(kind), pattern_(pattern) {}
    QString numberText(const QVariant& value) const;
    Kind kind_ = Kind::None;
    QString pattern_;
    // A listing shows the same few amounts thousands of times: the last
    // numbers written are kept, with the value as it came (a number, or the
    // text a decimal column gives; an empty slot holds no value, which
    // apply() never formats) and the separators they were written with.
    struct Written {
        QVariant value;
        QChar decimal, thousands;
        QString text;
    };
    mutable std::array<Written, 8> written_{};
    mutable std::size_t nextWritten_ = 0;
};

} // namespace qv
