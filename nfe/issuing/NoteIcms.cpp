/*
 * Computes the ICMS of a note from its issued items, one regime and one header rate, then turns
 * the result into the texts of the tax boxes. The bases and taxes summed are the same values kept
 * per item, so a total always matches its rows. Rows and boxes are both derived from that stored
 * result, with no second calculation.
 */
#include "nfe/issuing/NoteIcms.h"
#include "nfe/issuing/IssuingFields.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"

namespace qv::nfe {
namespace {

QString amount(Fixed4 value) {
    return FormatFloat(QStringLiteral("0.00"), value.ToDouble());
}

// A rate as the note writes it: two decimals, up to four when it has them.
QString rate(Fixed4 value) {
    return FormatFloat(QStringLiteral("0.00##"), value.ToDouble());
}

void addOnce(QStringList& codes, const QString& code) {
    if (!codes.contains(code))
        codes << code;
}

} // namespace

NoteIcms NoteIcms::of(const std::vector<IssuedItem>& items, const IssuingFields& f) {
    // Read before the loop, so a text that is no number raises even when there are no items.
    const double headerRate = ReadTypedNumberOr0(QStringLiteral("Alíquota"), f.edAliquota);
    const QString crt = ItemIcms::crtOfIndex(f.rbCRT);
    NoteIcms note;
    note.simples = crt == QLatin1String("1");
    for (const IssuedItem& item : items) {
        const ItemIcms icms = ItemIcms::of(
            {crt, headerRate, item.redicms, item.vlrTotal, item.baseicms, item.vlricms});
        note.items.push_back({item.produto, item.nome, icms});
        note.vBC += icms.vBC;
        note.vICMS += icms.vICMS;
    }
    return note;
}

QStringList NoteIcms::rowCaptions() {
    return {QStringLiteral("Item"), QStringLiteral("Produto"),  QStringLiteral("CST/CSOSN"),
            QStringLiteral("Base"), QStringLiteral("Alíquota"), QStringLiteral("ICMS")};
}

NoteIcms::Shown NoteIcms::shown() const {
    Shown s;
    QStringList codes;
    int number = 0;
    for (const Item& item : items) {
        const ItemIcms& i = item.icms;
        const QString code = i.code();
        addOnce(codes, code);
        QStringList row{QString::number(++number),
                        QString::number(item.produto) + QLatin1Char(' ') + item.nome, code};
        // Three empty cells keep the row at six columns, in step with rowCaptions.
        if (i.simples)
            row << QString() << QString() << QString();
        else
            row << amount(i.vBC) << rate(i.pICMS) << amount(i.vICMS);
        s.rows << row;
    }
    // The texts of the other regime stay empty; the header totals below are written for both.
    if (simples) {
        s.csosn = codes.join(QStringLiteral(", "));
    } else {
        s.cst = codes.join(QStringLiteral(", "));
        s.base = amount(vBC);
        s.icms = amount(vICMS);
    }
    s.baseTotal = amount(vBC);
    s.icmsTotal = amount(vICMS);
    return s;
}

} // namespace qv::nfe
