/*
 * Appends XML elements to one string while checking the values, and fills a pipe-separated TXT
 * copy from the loaded layout through the same calls. WriteGroup sets the group id, tag path and
 * indentation that later WriteField calls rely on for TXT records, alerts and leading blanks.
 * Length and content failures become alerts and writing goes on. TXT records are taken in by
 * SetIdNivel and filled marker by marker, and they become the final text in FinishTxt, which
 * therefore has to run after the last field.
 */
#include "nfe/model/TGerador.h"

#include "nfe/model/DateTimeValue.h"
#include "nfe/model/DecimalText.h"
#include "nfe/model/DocumentChecks.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/model/TimeZone.h"
#include "nfe/model/XmlFieldText.h"
#include "platform/locale/NumberFormat.h"

#include <QSet>

namespace qv::nfe {

namespace {

const QString kNoValue = QStringLiteral("Nenhum valor informado");
const QString kTooShort = QStringLiteral("Tamanho menor que o mínimo permitido");
const QString kTooLong = QStringLiteral("Tamanho maior que o máximo permitido");
const QString kInvalid = QStringLiteral("Conteúdo inválido");
const QChar kTxtMarker(0x00A8); // diaeresis: marks an unfilled TXT field

// The -1 of the other kinds is no usable precision; WriteField asks only for the decimal kinds.
int DecimalsOfKind(TFieldKind kind) {
    switch (kind) {
    case fkDecimal2:
        return 2;
    case fkDecimal3:
        return 3;
    case fkDecimal4:
        return 4;
    case fkDecimal6:
        return 6;
    case fkDecimal8:
        return 8;
    case fkDecimal10:
        return 10;
    default:
        return -1;
    }
}

QString Pad2(int n) {
    return FillLeft(QString::number(n), 2);
}

// "yyyy-mm-dd", "yyyymmdd" or "dd/mm/yyyy" by the date kind.
QString DateText(const QDate& d, TFieldKind kind) {
    const QString y = FillLeft(QString::number(d.year()), 4);
    if (kind == fkDateBr)
        return Pad2(d.day()) + QLatin1Char('/') + Pad2(d.month()) + QLatin1Char('/') + y;
    const QString sep = kind == fkDateCompact ? QString() : QStringLiteral("-");
    return y + sep + Pad2(d.month()) + sep + Pad2(d.day());
}

// "hh:nn:ss" or "hhnnss" by the time kind.
QString TimeText(const QTime& t, TFieldKind kind) {
    const QString sep = kind == fkTimeCompact ? QString() : QStringLiteral(":");
    return Pad2(t.hour()) + sep + Pad2(t.minute()) + sep + Pad2(t.second());
}

// Numbers are filled with zeros after their sign: -5 at width 3 is "-05",
// never "0-5", which no reader takes for a number.
QString ZeroFillNumber(const QString& text, int width) {
    if (text.startsWith(QLatin1Char('-')))
        return QLatin1Char('-') + FillLeft(text.mid(1), width - 1);
    return FillLeft(text, width);
}

// Midnight counts as no time at all, so an optional time field holding 00:00:00 is left out of the
// XML.
bool IsZeroTime(const QTime& t) {
    return !t.isValid() || (t.hour() == 0 && t.minute() == 0 && t.second() == 0);
}

} // namespace

void TGerador::AppendXml(const QString& text) {
    ArquivoFormatoXML += text;
}

// A level of 2 with 3 blanks per level gives 6 blanks; a level at or below zero gives none.
QString TGerador::Indentation() const {
    const int blanks = Opcoes.TamanhoIdentacao * Opcoes.IndentLevel;
    return blanks > 0 ? QString(blanks, QLatin1Char(' ')) : QString();
}

void TGerador::WriteGroup(const QString& tag, const QString& id, bool indent) {
    const bool closing = tag.startsWith(QLatin1Char('/'));
    // The prefix goes behind the slash of an end tag: with the prefix "ns:", "/ide" becomes
    // "/ns:ide".
    const QString text = closing ? QLatin1Char('/') + Prefixo + tag.mid(1) : Prefixo + tag;

    // This has to come before the attribute is filled, because FillTxtField looks in the records
    // of IDNivel.
    SetIdNivel(id);

    // The first attribute of a group goes to the TXT layout like a field.
    if (text.contains(QLatin1String("=\"")) || text.contains(QLatin1String("= \""))) {
        // For the text infNFe Id="X" the blank is at 6, the equals sign at 9 and the quotes at 10
        // and 12, which gives the name Id and the value X.
        const int blank = text.indexOf(QLatin1Char(' '));
        const int equals = text.indexOf(QLatin1Char('='));
        const int quote1 = text.indexOf(QLatin1Char('"'));
        const int quote2 = quote1 >= 0 ? text.indexOf(QLatin1Char('"'), quote1 + 1) : -1;
        if (blank >= 0 && equals > blank && quote2 > quote1)
            FillTxtField(text.mid(blank + 1, equals - blank - 1).trimmed(),
                         text.mid(quote1 + 1, quote2 - quote1 - 1));
    }

    // The path is kept up even when only validating, because alerts quote it.
    if (!TagInList(text, PathExceptions)) {
        if (!closing) {
            TagPath += QLatin1Char('<') + text + QLatin1Char('>');
        } else {
            const QString name = text.mid(1);
            // Such a group may be opened with attributes, as in <det nItem="1">, so its exact name
            // would not be found in the path. It is matched by its beginning, and whatever follows
            // it in the path goes too.
            if (name.startsWith(QLatin1String("det"))) {
                const int at = TagPath.indexOf(QLatin1String("<det"));
                if (at >= 0)
                    TagPath.truncate(at);
            } else {
                const QString element = QLatin1Char('<') + name + QLatin1Char('>');
                const int at = TagPath.indexOf(element);
                if (at >= 0)
                    TagPath.remove(at, element.size());
            }
        }
    }

    // An end tag steps back before it is written and a start tag steps forward afterwards, so both
    // stand at the same depth. The two calls of a group need the same indent argument, or the
    // level drifts for the rest of the document.
    if (indent && closing)
        --Opcoes.IndentLevel;
    if (TagInList(text, IndentExceptions))
        --Opcoes.IndentLevel;

    if (!Opcoes.SomenteValidar) {
        if (Opcoes.IdentarXML)
            ArquivoFormatoXML += Indentation() + QLatin1Char('<') + text + QLatin1String(">\r\n");
        else
            ArquivoFormatoXML += QLatin1Char('<') + text + QLatin1Char('>');
    }

    if (indent && !closing)
        ++Opcoes.IndentLevel;
}

// Works in stages: the kind turns the value into a text and an empty flag, the checks raise
// alerts, then the TXT and the XML are written. The flag is kept apart from the text because a
// zero has a text and may still count as empty. Lengths are checked before PrepareFieldText
// changes the content.
void TGerador::WriteField(TFieldKind kind, const QString& id, const QString& tag, int min, int max,
                          int occurrence, const QVariant& value, const QString& description,
                          bool prepareText, const QString& attribute) {
    if (occurrence < 0)
        return;

    const QString fieldId = id.trimmed();
    QString attr = attribute.trimmed();
    const QString name = Prefixo + tag.trimmed();
    // Any other occurrence that is not negative counts as optional.
    const bool required = occurrence == 1;
    int workMin = min;
    int workMax = max;
    QString text;
    bool empty = false;

    switch (kind) {
    case fkText:
        text = value.toString().trimmed();
        empty = text.isEmpty();
        break;
    case fkInteger: {
        bool ok = false;
        qlonglong number = value.toLongLong(&ok);
        if (!ok)
            number = 0;
        // The minimum length is also the fill width: 7 with a minimum of 3 gives "007". Zero is
        // written when the field is required and left out when it is optional.
        text = ZeroFillNumber(QString::number(number), workMin);
        empty = number == 0 && !required;
        break;
    }
    case fkDate:
    case fkDateCompact:
    case fkDateBr: {
        const QDate d = VariantToDate(value);
        empty = IsZeroDate(d);
        if (!empty)
            text = DateText(d, kind);
        break;
    }
    case fkDateTime: {
        const QDateTime dt = VariantToDateTime(value);
        empty = IsZeroDate(dt.date());
        if (!empty)
            text = DateTimeToXmlText(dt);
        break;
    }
    case fkDigits:
        text = value.toString().trimmed();
        empty = value.toString().isEmpty();
        // The alert does not stop the field: the content is still written as it came.
        if (!IsAllDigits(text))
            AddAlert(fieldId, name, kInvalid, description);
        break;
    case fkDecimal2:
    case fkDecimal3:
    case fkDecimal4:
    case fkDecimal6:
    case fkDecimal8:
    case fkDecimal10: {
        const int decimals = DecimalsOfKind(kind);
        // The decimal separator takes one character that the caller's limits do not count. With a
        // minimum of 6 the width becomes 7, so 5 at two decimals is filled to "0005.00".
        if (!Opcoes.SuprimirDecimais) {
            ++workMin;
            ++workMax;
        }
        QString exact;
        // A value that does not convert counts as zero: a required field is written and an
        // optional one is left out.
        if (!VariantToDecimalText(value, exact)) {
            text = QStringLiteral("0.00");
            empty = !required;
        } else {
            const auto hasNonZeroDigit = [](QStringView digits) {
                for (const QChar c : digits) {
                    if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
                        return true;
                }
                return false;
            };
            const qsizetype point = exact.indexOf(QLatin1Char('.'));
            // Zero is judged on the exact text, before rounding. An optional 0.001 at two decimals
            // is therefore not empty and is written as 0.00.
            const bool isZero = !hasNonZeroDigit(exact);
            // With SuprimirDecimais on, 12.00 has only zeros after the point and becomes "12",
            // while 12.50 keeps its decimals.
            const bool whole = point < 0 || !hasNonZeroDigit(QStringView(exact).mid(point + 1));
            if (Opcoes.SuprimirDecimais && whole)
                text = RoundDecimalText(exact, 0);
            else
                text =
                    RoundDecimalText(exact, decimals).replace(QLatin1Char('.'), Opcoes.DecimalChar);
            empty = isZero && !required;
        }
        text = ZeroFillNumber(text, workMin);
        break;
    }
    case fkTime:
    case fkTimeCompact: {
        const QTime t = VariantToTime(value);
        empty = IsZeroTime(t);
        if (!empty)
            text = TimeText(t, kind);
        break;
    }
    case fkDateTimeCompact:
        // The text stays empty but the flag says otherwise, so even an optional field of this kind
        // gets an element without content.
        empty = false;
        break;
    case fkBoolean:
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        empty = false;
        break;
    case fkRaw:
        // Outer blanks are kept here, but the text still goes through PrepareFieldText unless the
        // caller passes prepareText as false.
        text = value.toString();
        empty = text.isEmpty();
        break;
    case fkZeroPadded:
        text = value.toString().trimmed();
        // Emptiness must be settled before the fill, which would turn an empty text into zeros and
        // make it look like a value.
        empty = text.isEmpty();
        text = FillLeft(text, workMin);
        break;
    }

    QString alert;
    // A required field with a minimum of 0 may be empty without an alert.
    if (required && empty && min > 0)
        alert = kNoValue;
    else if (text.size() > 0 && text.size() < workMin)
        alert = kTooShort;
    // Tested last and on its own, so it replaces a message set above; a field raises at most one
    // alert here.
    if (text.size() > workMax)
        alert = kTooLong;
    // Shows the value as the caller passed it, not the formatted text that was measured.
    if (!alert.isEmpty() && alert != kNoValue && !empty)
        alert += QStringLiteral(" [") + value.toString() + QLatin1Char(']');
    AddAlert(fieldId, name, alert, description);

    if (Opcoes.SomenteValidar)
        return;

    // The TXT takes the text before PrepareFieldText. A required empty field counts as written, so
    // its marker is replaced by nothing and its record is kept.
    FillTxtTextOfField(fieldId, name, empty ? QString() : text, required || !empty);

    if (!attr.isEmpty())
        attr.prepend(QLatin1Char(' '));

    QString element;
    // A required field without a value still gets its element, whereas an optional one leaves no
    // trace in the XML.
    if (required && empty) {
        if (Opcoes.TagVaziaNoFormatoResumido)
            element = QLatin1Char('<') + name + attr + QStringLiteral("/>");
        else
            element =
                QLatin1Char('<') + name + attr + QStringLiteral("></") + name + QLatin1Char('>');
    } else if (required || !empty) {
        const QString content =
            prepareText ? PrepareFieldText(Opcoes.RetirarEspacos, text, Opcoes.RetirarAcentos, true,
                                           Opcoes.QuebraLinha)
                        : text;
        element = QLatin1Char('<') + name + attr + QLatin1Char('>') + content +
                  QStringLiteral("</") + name + QLatin1Char('>');
    } else {
        return;
    }
    if (Opcoes.IdentarXML)
        ArquivoFormatoXML += Indentation() + element + QStringLiteral("\r\n");
    else
        ArquivoFormatoXML += element;
}

// The number of digits picks the element: 1 to 11 go to CPF, none or more than 11 to CNPJ.
// Punctuation is removed before counting.
void TGerador::WriteCnpjCpf(const QString& idCnpj, const QString& idCpf, const QString& value,
                            bool required, bool zeroFill) {
    QString digits = OnlyDigits(value.trimmed());
    const int n = digits.size();
    if (n == 0 || n > 11) {
        // An empty optional number is not filled, so that WriteField can leave it out.
        if (zeroFill && n != 14 && (required || n > 0))
            digits = FillLeft(digits, 14);
        WriteField(fkText, idCnpj, QStringLiteral("CNPJ"), 0, 14, required ? 1 : 0, digits);
        // An empty number is not checked, and the minimum of 0 passed above raises no alert for it
        // either.
        if (!digits.isEmpty() && !CheckCnpj(digits))
            AddAlert(idCnpj, QStringLiteral("CNPJ"), kInvalid, QStringLiteral("CNPJ"));
    } else {
        if (zeroFill && n != 11)
            digits = FillLeft(digits, 11);
        WriteField(fkText, idCpf, QStringLiteral("CPF"), 0, 11, required ? 1 : 0, digits);
        if (!CheckCpf(digits))
            AddAlert(idCpf, QStringLiteral("CPF"), kInvalid, QStringLiteral("CPF"));
    }
    // Counted after the fill. A length that fits neither number, such as 12, raises a further
    // alert that carries both ids.
    const int count = digits.size();
    if (count != 0 && count != 11 && count != 14)
        AddAlert(idCnpj + QLatin1Char('-') + idCpf, QStringLiteral("CNPJ-CPF"), kInvalid,
                 QStringLiteral("CNPJ/CPF"));
}

void TGerador::WriteCnpj(const QString& id, const QString& cnpj, int countryCode, bool required) {
    if (countryCode == 1058) {
        const QString digits = OnlyDigits(cnpj.trimmed());
        WriteField(fkDigits, id, QStringLiteral("CNPJ"), 14, 14, required ? 1 : 0, digits,
                   QStringLiteral("CNPJ(MF)"));
        if (!CheckCnpj(digits))
            AddAlert(id, QStringLiteral("CNPJ"), kInvalid, QStringLiteral("CNPJ(MF)"));
    } else {
        // A party outside Brazil gets an empty CNPJ element whatever `required` says; the limits
        // of 0 keep it free of alerts.
        WriteField(fkText, id, QStringLiteral("CNPJ"), 0, 0, 1, QString());
    }
}

void TGerador::AddAlert(const QString& id, const QString& tag, const QString& message,
                        const QString& description) {
    if (message.trimmed().isEmpty())
        return;
    QString alert = Opcoes.FormatoAlerta;
    // The path is copied in now, so the alert keeps the groups that were open when it was raised.
    alert.replace(QLatin1String("%TAGNIVEL%"), TagPath);
    alert.replace(QLatin1String("%TAG%"), tag);
    alert.replace(QLatin1String("%ID%"), id);
    alert.replace(QLatin1String("%MSG%"), message);
    alert.replace(QLatin1String("%DESCRICAO%"), description.trimmed());
    ListaDeAlertas.append(alert);
}

void TGerador::IndexTxtLayout() {
    // A copy shares the list's data until the list is changed, so comparing
    // the data tells whether the loaded layout is still the one indexed.
    if (m_indexedLayout.constData() == LayoutArquivoTXT.constData() &&
        m_indexedLayout.size() == LayoutArquivoTXT.size())
        return;
    // Holding this copy keeps the shared data alive. A later change to the layout then has to move
    // to new data, which the comparison above notices.
    m_indexedLayout = LayoutArquivoTXT;
    m_layoutByGroup.clear();
    for (const QString& line : std::as_const(m_indexedLayout)) {
        const int open = int(line.indexOf(QLatin1Char('<')));
        const int close = open >= 0 ? int(line.indexOf(QLatin1Char('>'), open)) : -1;
        // A line "<B01>B|..." is filed under "B01", and a line without a bracketed id is not
        // indexed. Ids are looked up in upper case, so the layout has to spell them that way.
        if (close > open)
            m_layoutByGroup[line.mid(open + 1, close - open - 1)].append(line);
    }
}

void TGerador::SetIdNivel(const QString& id) {
    IDNivel = id.toUpper();
    if (LayoutArquivoTXT.isEmpty() || id.isEmpty())
        return;
    IndexTxtLayout();
    QList<int>& open = m_txtOpenGroups[IDNivel];
    // Forgets the positions of the previous opening but not its lines. If two records were taken
    // in at 0 and 1, the next opening takes in fresh copies at, say, 2 and 3, and the first two
    // keep their values.
    open.clear();
    const auto it = m_layoutByGroup.constFind(IDNivel);
    if (it == m_layoutByGroup.constEnd())
        return;
    for (const QString& line : *it) {
        // Positions are kept rather than references, because appending may move the lines in
        // memory.
        open.append(int(m_txtLines.size()));
        m_txtLines.append(line);
    }
}

void TGerador::FillTxtField(const QString& name, const QString& value) {
    if (LayoutArquivoTXT.isEmpty())
        return;
    const auto it = m_txtOpenGroups.constFind(IDNivel);
    if (it == m_txtOpenGroups.constEnd())
        return;
    // The pipe and the marker enclose the name, so a field is not mistaken for another whose name
    // merely contains its own.
    const QString marker = QLatin1Char('|') + name.toUpper() + kTxtMarker;
    for (const int index : *it) {
        QString& line = m_txtLines[index];
        const int at = int(line.indexOf(marker));
        if (at >= 0)
            line.replace(at, marker.size(), QLatin1Char('|') + value);
    }
}

void TGerador::FillTxtTextOfField(const QString& id, const QString& name, const QString& value,
                                  bool written) {
    if (LayoutArquivoTXT.isEmpty())
        return;
    // Some records hold one field of a group (the product's CEST, the change
    // of the payments): their group id is the field's own id, and a field
    // that is written takes its record in, then the group goes on.
    const QString own = id.toUpper();
    IndexTxtLayout();
    // The plain fill serves a field that is not written, has no id, shares the id of its group or
    // has no record of its own.
    if (!written || own.isEmpty() || own == IDNivel || !m_layoutByGroup.contains(own)) {
        FillTxtField(name, value);
        return;
    }
    const QString group = IDNivel;
    SetIdNivel(own);
    FillTxtField(name, value);
    // Set directly, because SetIdNivel would take in the group's records a second time and turn
    // later fields away from those already being filled.
    IDNivel = group;
}

void TGerador::ClearTxt() {
    ArquivoFormatoTXT.clear();
    m_txtLines.clear();
    m_txtOpenGroups.clear();
}

void TGerador::FinishTxt(const QString& documentId) {
    if (LayoutArquivoTXT.isEmpty())
        return;
    QSet<QString> unfilled;
    for (const QString& layoutLine : std::as_const(LayoutArquivoTXT)) {
        const QString line =
            QString(layoutLine).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        if (line.contains(kTxtMarker))
            unfilled.insert(line);
    }
    QStringList result;
    result.reserve(m_txtLines.size());
    for (QString line : std::as_const(m_txtLines)) {
        // A line that still equals its layout line was filled by no field and is dropped. Layout
        // lines without markers are not in the set, so fixed records stay. The test comes before
        // ^ID^ is replaced, which would make an untouched line look different.
        if (unfilled.contains(line))
            continue;
        line.replace(QLatin1String("^ID^"), documentId);
        // Every marker left is a field nobody wrote: it becomes empty.
        for (int mark = int(line.indexOf(kTxtMarker)); mark >= 0;
             mark = int(line.indexOf(kTxtMarker, mark))) {
            const int pipe = int(line.lastIndexOf(QLatin1Char('|'), mark));
            // A marker without a pipe before it stays; the search must step past it or the loop
            // would not end.
            if (pipe < 0) {
                ++mark;
                continue;
            }
            // Removes the field name together with its marker: in "X|AB¨|5" the pipe is at 1 and
            // the mark at 4, so three characters go and "X||5" remains.
            line.remove(pipe + 1, mark - pipe);
            mark = pipe + 1;
        }
        const int bracket = int(line.indexOf(QLatin1Char('>')));
        if (bracket >= 0) {
            // The bracketed group id served only for selection and does not reach the final text.
            line = line.mid(bracket + 1).trimmed();
            const int pipe = int(line.indexOf(QLatin1Char('|')));
            const int nameLength = pipe >= 0 ? pipe : int(line.size());
            const QString record = line.left(nameLength);
            // A record name of three or more characters that ends in something other than a digit
            // gets a lower-case last letter: "C02A" becomes "C02a", while "C02" stays.
            if (record.size() > 2 && record != QLatin1String("NOTA FISCAL") &&
                !record.back().isDigit())
                line[nameLength - 1] = line[nameLength - 1].toLower();
        }
        result.append(line);
    }
    m_txtLines.clear();
    m_txtOpenGroups.clear();
    ArquivoFormatoTXT = result.join(QStringLiteral("\r\n"));
}

} // namespace qv::nfe
