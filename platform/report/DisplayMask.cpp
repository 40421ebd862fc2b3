#include "platform/report/DisplayMask.h"
#include "platform/db/Field.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"

#include <QDateTime>

namespace qv {
namespace {

bool isPlaceholder(QChar c) {
    return QStringLiteral("09#LlAaCc").contains(c);
}

struct MaskPart {
    QChar ch;
    bool literal;
};

QList<MaskPart> parseMask(const QString& mask) {
    QList<MaskPart> parts;
    // A Delphi-style mask may end in ";0;_" (save literals; blank char).
    QString body = mask;
    const int semi = body.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        body.truncate(semi);
    for (int i = 0; i < body.size(); ++i) {
        if (body[i] == QLatin1Char('\\') && i + 1 < body.size()) {
            parts.append({body[++i], true});
        } else if (body[i] == QLatin1Char('>') || body[i] == QLatin1Char('<') ||
                   body[i] == QLatin1Char('!')) {
            continue;
        } else {
            parts.append({body[i], !isPlaceholder(body[i])});
        }
    }
    return parts;
}

double toNumber(const QVariant& value, bool* ok) {
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        double d = s.toDouble(ok); // stored text uses '.'
        if (!*ok) {
            const auto r = StrToFloat(s);
            *ok = r.has_value();
            d = r.value_or(0);
        }
        return d;
    }
    return value.toDouble(ok);
}

} // namespace

QString FormatMaskText(const QString& mask, const QString& text) {
    const QList<MaskPart> parts = parseMask(mask);
    if (text.size() == parts.size()) {
        bool carriesLiterals = true;
        for (int i = 0; i < parts.size() && carriesLiterals; ++i)
            if (parts[i].literal && text[i] != parts[i].ch)
                carriesLiterals = false;
        if (carriesLiterals)
            return text;
    }
    int places = 0;
    for (const MaskPart& p : parts)
        places += p.literal ? 0 : 1;
    if (text.size() > places)
        return text;
    QString out;
    int next = 0;
    for (const MaskPart& p : parts) {
        if (p.literal)
            out += p.ch;
        else
            out += next < text.size() ? text[next++] : QLatin1Char(' ');
    }
    return out;
}

QString DisplayMask::apply(const QVariant& value) const {
    if (!value.isValid() || value.isNull())
        return QString();
    switch (kind_) {
    case Kind::Number: {
        bool ok = false;
        const double d = toNumber(value, &ok);
        return ok ? FormatFloat(pattern_, d) : value.toString();
    }
    case Kind::Edit: {
        const QString text = value.toString().trimmed();
        return text.isEmpty() ? text : FormatMaskText(pattern_, text);
    }
    case Kind::Date: {
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(pattern_);
        if (value.typeId() == QMetaType::QTime)
            return value.toTime().toString(pattern_);
        const QDate d = value.toDate();
        return d.isValid() ? d.toString(pattern_) : value.toString();
    }
    case Kind::None:
        break;
    }
    return PlainText(value);
}

} // namespace qv
