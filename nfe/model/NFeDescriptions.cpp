/*
 * Turns codes of vehicles, weapons and freight into the Portuguese texts shown to people. Codes
 * that arrive as numbers or text are searched in CodeText tables through describe, which builds a
 * fallback from the code when no row fits. Fields that already have an enum use enum-to-text
 * tables instead, and those have no such fallback. Only the freight text depends on the layout
 * version as well.
 */
#include "nfe/model/NFeDescriptions.h"

#include "nfe/model/CodeConversion.h"

namespace qv::nfe {

namespace {

// The text must stay UTF-8, since describe decodes it with fromUtf8; the accented letters would
// come out wrong in another encoding.
struct CodeText {
    int code;
    const char* text; // UTF-8
};

// The text of the code, or the fallback text after `prefix`.
template <std::size_t N>
QString describe(const CodeText (&table)[N], int code, const QString& prefix,
                 const char* undefined) {
    for (const CodeText& entry : table) {
        if (entry.code == code)
            return QString::fromUtf8(entry.text);
    }
    // The code is put straight before the fallback, so the reader still sees what was received: 5
    // is not in kTpRest and gives "5NÃO DEFINIDO".
    return prefix + QString::fromUtf8(undefined);
}

// Lets "1" and "01" find the same row. Text that is no whole number, or does not fit an int, gives
// 0; this works as "not found" only while the tables searched with it, kCor and kTpComb, have no
// row 0.
int numberOrZero(const QString& text) {
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number : 0;
}

// The masculine and feminine forms of one fallback; each function passes the form that suits what
// it describes.
constexpr const char* kNaoDefinido = "NÃO DEFINIDO";
constexpr const char* kNaoDefinida = "NÃO DEFINIDA";

// 0 is a real code here, so the function takes an int and does not go through numberOrZero. The
// codes jump from 4 to 9.
constexpr CodeText kTpRest[] = {
    {0, "0-NÃO HÁ"},
    {1, "1-ALIENAÇÃO FIDUCIÁRIA"},
    {2, "2-RESERVA DE DOMICÍLIO"},
    {3, "3-RESERVA DE DOMÍNIO"},
    {4, "4-PENHOR DE VEÍCULOS"},
    {9, "9-OUTRAS"},
};

constexpr CodeText kCor[] = {
    {1, "01-AMARELO"}, {2, "02-AZUL"},    {3, "03-BEGE"},      {4, "04-BRANCA"},
    {5, "05-CINZA"},   {6, "06-DOURADA"}, {7, "07-GRENÁ"},     {8, "08-LARANJA"},
    {9, "09-MARROM"},  {10, "10-PRATA"},  {11, "11-PRETA"},    {12, "12-ROSA"},
    {13, "13-ROXA"},   {14, "14-VERDE"},  {15, "15-VERMELHA"}, {16, "16-FANTASIA"},
};

constexpr CodeText kEspVeic[] = {
    {1, "01-PASSAGEIRO"}, {2, "02-CARGA"},    {3, "03-MISTO"},   {4, "04-CORRIDA"},
    {5, "05-TRAÇÃO"},     {6, "06-ESPECIAL"}, {7, "07-COLEÇÃO"},
};

constexpr CodeText kTpVeic[] = {
    {1, "01-BICICLETA"},
    {2, "02-CICLOMOTOR"},
    {3, "03-MOTONETA"},
    {4, "04-MOTOCICLETA"},
    {5, "05-TRICICLO"},
    {6, "06-AUTOMÓVEL"},
    {7, "07-MICROONIBUS"},
    {8, "08-ONIBUS"},
    {9, "09-BONDE"},
    {10, "10-REBOQUE"},
    {11, "11-SEMI-REBOQUE"},
    {12, "12-CHARRETE"},
    {13, "13-CAMIONETA"},
    {14, "14-CAMINHÃO"},
    {15, "15-CARROÇA"},
    {16, "16-CARRO DE MÃO"},
    {17, "17-CAMINHÃO TRATOR"},
    {18, "18-TRATOR DE RODAS"},
    {19, "19-TRATOR DE ESTEIRAS"},
    {20, "20-TRATOR MISTO"},
    {21, "21-QUADRICICLO"},
    {22, "22-CHASSI/PLATAFORMA"},
    {23, "23-CAMINHONETE"},
    {24, "24-SIDE-CAR"},
    {25, "25-UTILITÁRIO"},
    {26, "26-MOTOR-CASA"},
};

constexpr CodeText kTpComb[] = {
    {1, "01-ÁLCOOL"},
    {2, "02-GASOLINA"},
    {3, "03-DIESEL"},
    {4, "04-GASOGÊNIO"},
    {5, "05-GÁS METANO"},
    {6, "06-ELETRICO/F INTERNA"},
    {7, "07-ELETRICO/F EXTERNA"},
    {8, "08-GASOLINA/GNC"},
    {9, "09-ÁLCOOL/GNC"},
    {10, "10-DIESEL / GNC"},
    {11, "11-VIDE CAMPO OBSERVAÇÃO"},
    {12, "12-ÁLCOOL/GNV"},
    {13, "13-GASOLINA/GNV"},
    {14, "14-DIESEL/GNV"},
    {15, "15-GÁS NATURAL VEICULAR"},
    {16, "16-ÁLCOOL/GASOLINA"},
    {17, "17-GASOLINA/ÁLCOOL/GNV"},
    {18, "18-GASOLINA/ELÉTRICO"},
};

// The code field of the pair holds the whole display text, which lets the ordinary enum-to-text
// lookup produce descriptions. Such tables are for writing only.
constexpr TEnumCodePair<TqvCondVeic> kCondVeicTexts[] = {
    {"1-ACABADO", TqvCondVeic::cvAcabado},
    {"2-INACABADO", TqvCondVeic::cvInacabado},
    {"3-SEMI-ACABADO", TqvCondVeic::cvSemiAcabado},
};

constexpr TEnumCodePair<TqvTpOp> kTpOpTexts[] = {
    {"1-VENDA CONCESSIONÁRIA", TqvTpOp::tovVendaConcessionaria},
    {"2-FAT. DIRETO CONS. FINAL", TqvTpOp::tovFaturamentoDireto},
    {"3-VENDA DIRETA", TqvTpOp::tovVendaDireta},
    {"0-OUTROS", TqvTpOp::tovOutros},
};

constexpr TEnumCodePair<TqvTpArma> kTpArmaTexts[] = {
    {"0-USO PERMITIDO", TqvTpArma::tarUsoPermitido},
    {"1-USO RESTRITO", TqvTpArma::tarUsoRestrito},
};

using MF = TqvModFrete;
// Differs from kModFreteTexts400 only in the texts of codes 0 and 1: "EMITENTE" and "DEST/REM"
// here, "REMETENTE" and "DESTINATARIO" there. A change to another row belongs in both tables.
constexpr TEnumCodePair<MF> kModFreteTextsUpTo310[] = {
    {"0 - EMITENTE", MF::mfRemetente},         {"1 - DEST/REM", MF::mfDestinatario},
    {"2 - TERCEIROS", MF::mfTerceiros},        {"3 - PROP/REMT", MF::mfPropRemetente},
    {"4 - PROP/DEST", MF::mfPropDestinatario}, {"9 - SEM FRETE", MF::mfSemFrete},
};
constexpr TEnumCodePair<MF> kModFreteTexts400[] = {
    {"0 - REMETENTE", MF::mfRemetente},        {"1 - DESTINATARIO", MF::mfDestinatario},
    {"2 - TERCEIROS", MF::mfTerceiros},        {"3 - PROP/REMT", MF::mfPropRemetente},
    {"4 - PROP/DEST", MF::mfPropDestinatario}, {"9 - SEM FRETE", MF::mfSemFrete},
};

} // namespace

QString TpRestToDescription(int code) {
    return describe(kTpRest, code, QString::number(code), kNaoDefinido);
}

QString CorToDescription(const QString& code) {
    // The number is used for the search and the original text for the fallback: "04" finds
    // "04-BRANCA", while "X" becomes 0, finds nothing and gives "XNÃO DEFINIDA".
    return describe(kCor, numberOrZero(code), code, kNaoDefinida);
}

QV_DEFINE_TO_TEXT(TqvCondVeic, CondVeicToDescription, kCondVeicTexts)

QString VinToDescription(const QString& code) {
    if (code == QLatin1String("R"))
        return QStringLiteral("R-REMARCADO");
    if (code == QLatin1String("N"))
        return QStringLiteral("N-NORMAL");
    // Unlike describe, this leaves the code out of the fallback. The comparison is case-sensitive,
    // so "r" ends here too.
    return QString::fromUtf8(kNaoDefinida);
}

QString EspVeicToDescription(int code) {
    return describe(kEspVeic, code, QString::number(code), kNaoDefinida);
}

QString TpVeicToDescription(int code) {
    return describe(kTpVeic, code, QString::number(code), kNaoDefinido);
}

QString TpCombToDescription(const QString& code) {
    return describe(kTpComb, numberOrZero(code), code, kNaoDefinido);
}

QV_DEFINE_TO_TEXT(TqvTpOp, TpOpToDescription, kTpOpTexts)
QV_DEFINE_TO_TEXT(TqvTpArma, TpArmaToDescription, kTpArmaTexts)

QString ModFreteToDescription(TqvModFrete value, TqvVersaoDF version) {
    // Without a default label, compilers can warn when a version is added to the enum and not
    // handled here.
    switch (version) {
    case TqvVersaoDF::ve200:
    case TqvVersaoDF::ve300:
    case TqvVersaoDF::ve310:
        return EnumValueToText(value, kModFreteTextsUpTo310);
    case TqvVersaoDF::ve400:
        return EnumValueToText(value, kModFreteTexts400);
    }
    // Reached only by a version value outside the listed cases.
    return QString();
}

} // namespace qv::nfe
