/*
 * Works out the ICMS of one item and writes it into the item's tax group. The regime decides first
 * whether there are amounts at all, then the header rate or, failing that, the movement's own
 * figures supply base, rate and tax. Products are worked as integer digits with a decimal scale,
 * so binary fractions don't disturb the rounding to the cent. The group and its code are read from
 * the finished result, which has to be computed before either is asked for.
 */
#include "nfe/issuing/ItemIcms.h"
#include "nfe/model/TNFe.h"
#include "platform/locale/NumberFormat.h"

namespace qv::nfe {
namespace {

// A decimal text split into its digits as an integer and its decimals.
struct Decimal {
    __int128 digits = 0;
    int scale = 0;
};

// Goes through the shortest text so that 10.25 becomes digits 1025 with scale 2, rather than the
// nearest binary fraction.
Decimal decimalOf(double value) {
    const QString text = ShortestDecimalText(value);
    Decimal d;
    bool negative = false;
    bool afterPoint = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('-')) {
            negative = true;
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c.isDigit()) {
            d.digits = d.digits * 10 + c.digitValue();
            if (afterPoint)
                ++d.scale;
        }
    }
    if (negative)
        d.digits = -d.digits;
    return d;
}

QString textOf(Decimal d) {
    const bool negative = d.digits < 0;
    __int128 v = negative ? -d.digits : d.digits;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    } while (v > 0);
    // Pads until a digit stands before the point: digits 5 with scale 2 become "005", then "0.05".
    while (digits.size() <= d.scale)
        digits.prepend(QLatin1Char('0'));
    if (d.scale > 0)
        digits.insert(digits.size() - d.scale, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + digits : digits;
}

Fixed4 fixedOf(const QString& text) {
    return Fixed4(text.toDouble());
}

} // namespace

// For 18 and 10.25 the product is 18450 at scale 4, "1.8450", a tie at the cent: 1.84 half to
// even, 1.85 away from zero.
Fixed4 ItemIcms::percentOf(double a, double b, bool halfToEven) {
    const Decimal x = decimalOf(a);
    const Decimal y = decimalOf(b);
    // / 100: two more decimals.
    const Decimal product{x.digits * y.digits, x.scale + y.scale + 2};
    return fixedOf(RoundDecimalText(
        textOf(product), 2, halfToEven ? HalfRounding::ToEven : HalfRounding::AwayFromZero));
}

QString ItemIcms::crtOfIndex(int rbCRT) {
    switch (rbCRT) {
    case 0:
        return QStringLiteral("3");
    case 2:
        return QStringLiteral("2");
    // Index 1 lands here, and so does -1, a box with nothing chosen.
    default:
        return QStringLiteral("1");
    }
}

ItemIcms ItemIcms::of(const Input& in) {
    ItemIcms r;
    // Regime "1" leaves before any amount is worked, even with a rate given; "2" goes on as "3"
    // does, but without a reduced base.
    if (in.crt == QLatin1String("1")) {
        r.simples = true;
        return r;
    }
    const bool reduced = in.crt == QLatin1String("3") && in.redicms > 0.0;
    if (reduced) {
        r.cst = TqvCstIcms::cst20;
        r.pRedBC = Fixed4(in.redicms);
    }
    if (in.rate > 0.0) {
        r.vBC = reduced ? percentOf(in.redicms, in.vlrTotal, false)
                        : fixedOf(RoundDecimalText(ShortestDecimalText(in.vlrTotal), 2));
        r.pICMS = Fixed4(in.rate);
        // Worked on the base already rounded, so the tax agrees with the vBC the note carries: 18
        // on 60.00 gives 10.80.
        r.vICMS = percentOf(in.rate, r.vBC.ToDouble(), true);
    } else if (in.baseicms > 0.0) {
        r.vBC = fixedOf(RoundDecimalText(ShortestDecimalText(in.baseicms), 2));
        // The rate is derived from the movement's amounts, 18.00 on 100.00 giving 18; the test
        // above keeps the divisor from being zero.
        r.pICMS = Fixed4(in.vlricms / in.baseicms * 100.0);
        r.vICMS = fixedOf(RoundDecimalText(ShortestDecimalText(in.vlricms), 2));
    }
    return r;
}

QString ItemIcms::code() const {
    return simples ? CsosnToText(TqvCsosn::csosn102) : CstIcmsToText(cst);
}

void ItemIcms::fill(TICMS& icms) const {
    icms.orig = TqvOrig::oeNacional;
    icms.modBC = TqvModBC::dbiValorOperacao;
    icms.modBCST = TqvModBCST::dbisMargemValorAgregado;
    if (simples) {
        icms.CSOSN = TqvCsosn::csosn102;
        return;
    }
    icms.CST = cst;
    icms.pRedBC = pRedBC;
    icms.vBC = vBC;
    icms.pICMS = pICMS;
    icms.vICMS = vICMS;
}

} // namespace qv::nfe
