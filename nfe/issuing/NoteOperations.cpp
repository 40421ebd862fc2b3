/*
 * Maps a movement type to its fiscal operation codes, nature and direction, and decides whether a
 * code is one of a return. The table in the first lookup is the single source: the test on a
 * movement type goes through its code, not through a second list of types. The check of the
 * purpose applies the same code test to what was typed, so a proposal taken from the table and its
 * later check cannot disagree. Nothing here reads the database or keeps state beyond constant
 * tables.
 */
#include "nfe/issuing/NoteOperations.h"

#include <QMap>
#include <QSet>

namespace qv::nfe {
namespace {

// The texts are read as Latin-1, so an accented letter from a UTF-8 source would come out as two
// wrong characters; the natures in the table are therefore plain ASCII.
NoteOperation operation(const char* inState, const char* outOfState, const char* nature,
                        bool entry = false) {
    return {QLatin1String(inState), QLatin1String(outOfState), QLatin1String(nature), entry};
}

} // namespace

NoteOperation NoteOperations::of(const QString& tipoMov) {
    // Built once, on the first call, and then shared by later calls.
    static const QMap<QString, NoteOperation> kinds = {
        {QStringLiteral("SV"), operation("5102", "6102", "VENDA DE MERCADORIA")},
        {QStringLiteral("SD"),
         operation("5202", "6202", "DEVOLUCAO DE COMPRA PARA COMERCIALIZACAO")},
        {QStringLiteral("SB"), operation("5910", "6910", "REMESSA EM BONIFICACAO")},
        {QStringLiteral("SP"), operation("5910", "6910", "REMESSA EM DOACAO OU BRINDE")},
        {QStringLiteral("SG"), operation("5911", "6911", "REMESSA DE AMOSTRA GRATIS")},
        {QStringLiteral("SN"), operation("5917", "6917", "REMESSA EM CONSIGNACAO")},
        {QStringLiteral("SF"), operation("5152", "6152", "TRANSFERENCIA PARA FILIAL")},
        {QStringLiteral("SR"), operation("5927", "6949", "BAIXA DE ESTOQUE POR AVARIA")},
        {QStringLiteral("SC"), operation("5949", "6949", "OUTRA SAIDA DE MERCADORIA")},
        {QStringLiteral("SE"), operation("5949", "6949", "REMESSA EM EMPRESTIMO")},
        {QStringLiteral("SA"), operation("5949", "6949", "OUTRA SAIDA DE MERCADORIA")},
        {QStringLiteral("SO"), operation("5949", "6949", "OUTRA SAIDA DE MERCADORIA")},
        {QStringLiteral("ED"), operation("1202", "2202", "DEVOLUCAO DE VENDA", true)},
        {QStringLiteral("EN"),
         operation("1918", "2918", "DEVOLUCAO DE MERCADORIA REMETIDA EM CONSIGNACAO", true)},
        {QStringLiteral("EC"), operation("1102", "2102", "COMPRA PARA COMERCIALIZACAO", true)},
        {QStringLiteral("EF"), operation("1152", "2152", "TRANSFERENCIA DE FILIAL", true)},
        {QStringLiteral("EA"), operation("1949", "2949", "OUTRA ENTRADA DE MERCADORIA", true)},
        {QStringLiteral("EE"), operation("1949", "2949", "ENTRADA EM EMPRESTIMO", true)},
        {QStringLiteral("ER"), operation("1949", "2949", "OUTRA ENTRADA DE MERCADORIA", true)},
        {QStringLiteral("EZ"), operation("1949", "2949", "OUTRA ENTRADA DE MERCADORIA", true)},
        {QStringLiteral("EO"), operation("1949", "2949", "OUTRA ENTRADA DE MERCADORIA", true)},
    };
    // Only the first two characters count, and case matters: "SD1" finds "SD", while "sd" or an
    // empty text falls back to the sale, an exit with 5102 and 6102.
    return kinds.value(tipoMov.left(2), kinds.value(QStringLiteral("SV")));
}

bool NoteOperations::isReturnCode(const QString& cfop) {
    // The returns of purchases, of sales, of goods sent or received in
    // consignment, for industrialisation or for storage, as the authority
    // lists them for a return note, in and out of the state and abroad.
    static const QSet<QString> last3 = {
        QStringLiteral("201"), QStringLiteral("202"), QStringLiteral("203"), QStringLiteral("204"),
        QStringLiteral("208"), QStringLiteral("209"), QStringLiteral("210"), QStringLiteral("211"),
        QStringLiteral("410"), QStringLiteral("411"), QStringLiteral("412"), QStringLiteral("413"),
        QStringLiteral("503"), QStringLiteral("504"), QStringLiteral("553"), QStringLiteral("555"),
        QStringLiteral("556"), QStringLiteral("660"), QStringLiteral("661"), QStringLiteral("662"),
        QStringLiteral("918"), QStringLiteral("919"), QStringLiteral("921")};
    // After trimming, the code needs exactly four characters: " 5202 " passes by its "202",
    // "5.202" fails on length and "8202" on its first digit. The first digit carries the direction
    // and place, so one list of endings serves them all.
    const QString code = cfop.trimmed();
    return code.size() == 4 && code.at(0) >= QLatin1Char('1') && code.at(0) <= QLatin1Char('7') &&
           last3.contains(code.mid(1));
}

// Testing the in-state code is enough: in the table the out-of-state code has the same last three
// digits, except for "SR" (5927 and 6949), where neither is a return. "EN" gives 1918 and is a
// return; "SN" gives 5917 and is not.
bool NoteOperations::isReturnKind(const QString& tipoMov) {
    // A return is what its operation code says, so that the purpose the
    // note is proposed with is the one its code agrees with.
    return isReturnCode(of(tipoMov).inState);
}

// Returns the message instead of throwing, so the caller must stop the sending itself. An empty
// code is refused on a return note but gives no message on a normal one.
QString NoteOperations::purposeProblem(const QString& cfop, bool returnNote) {
    const QString code = cfop.trimmed();
    if (returnNote && !isReturnCode(code))
        return QStringLiteral("O \"CFOP\" %1 não é de devolução, e a nota tem a finalidade "
                              "\"4-DEVOLUÇÃO\": digite em \"CFOP\" o código da devolução (5202 "
                              "no estado, 6202 para outro, numa devolução de compra).\nNada foi "
                              "enviado.")
            .arg(code);
    if (!returnNote && isReturnCode(code))
        return QStringLiteral("O \"CFOP\" %1 é de devolução, e a nota não tem a finalidade "
                              "\"4-DEVOLUÇÃO\": digite em \"CFOP\" o código da operação ou "
                              "escolha a finalidade da devolução.\nNada foi enviado.")
            .arg(code);
    return QString();
}

} // namespace qv::nfe
