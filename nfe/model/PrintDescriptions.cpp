/*
 * Turns three kinds of code into the words shown on a printout, each through a constant table that
 * pairs a text with an enum value. The process origin and the card brand depend on their table
 * alone; the payment form has a function written out, because a free text can take the table's
 * place.
 */
#include "nfe/model/PrintDescriptions.h"

#include "nfe/model/CodeConversion.h"

#include <iterator>

namespace qv::nfe {

namespace {

using PO = TqvIndProc;
constexpr TEnumCodePair<PO> kIndProcTexts[] = {
    {"SEFAZ", PO::ipSEFAZ},
    {"JUSTIÇA FEDERAL", PO::ipJusticaFederal},
    {"JUSTIÇA ESTADUAL", PO::ipJusticaEstadual},
    {"SECEX / RFB", PO::ipSecexRFB},
    {"OUTROS", PO::ipOutros},
};

using FP = TqvTPag;
constexpr TEnumCodePair<FP> kTPagTexts[] = {
    {"Dinheiro", FP::fpDinheiro},
    {"Cheque", FP::fpCheque},
    {"Cartão de Crédito", FP::fpCartaoCredito},
    {"Cartão de Débito", FP::fpCartaoDebito},
    {"Crédito Loja", FP::fpCreditoLoja},
    {"Vale Alimentação", FP::fpValeAlimentacao},
    {"Vale Refeição", FP::fpValeRefeicao},
    {"Vale Presente", FP::fpValePresente},
    {"Vale Combustível", FP::fpValeCombustivel},
    {"Duplicata Mercantil", FP::fpDuplicataMercantil},
    {"Boleto Bancário", FP::fpBoletoBancario},
    {"Deposito Bancário", FP::fpDepositoBancario},
    {"Pagamento Instantâneo (PIX)", FP::fpPagamentoInstantaneo},
    {"Transferência Bancária", FP::fpTransferenciaBancaria},
    {"Programa Fidelidade", FP::fpProgramaFidelidade},
    {"Sem Pagamento", FP::fpSemPagamento},
    {"Regime Especial NFF", FP::fpRegimeEspecial},
    {"Outro", FP::fpOutro},
};
// Stops the build when a pair is added or removed and this count is left as it was. It checks the
// number only, not that each value stands once or has the right text.
static_assert(std::size(kTPagTexts) == 18);

using BC = TqvTBand;
constexpr TEnumCodePair<BC> kTBandTexts[] = {
    {"Visa", BC::bcVisa},
    {"MasterCard", BC::bcMasterCard},
    {"AmericanExpress", BC::bcAmericanExpress},
    {"Sorocred", BC::bcSorocred},
    {"Diners Club", BC::bcDinersClub},
    {"Elo", BC::bcElo},
    {"Hipercard", BC::bcHipercard},
    {"Aura", BC::bcAura},
    {"Cabal", BC::bcCabal},
    {"Alelo", BC::bcAlelo},
    {"BanesCard", BC::bcBanesCard},
    {"CalCard", BC::bcCalCard},
    {"Credz", BC::bcCredz},
    {"Discover", BC::bcDiscover},
    {"GoodCard", BC::bcGoodCard},
    {"GrenCard", BC::bcGrenCard},
    {"Hiper", BC::bcHiper},
    {"JcB", BC::bcJcB},
    {"Mais", BC::bcMais},
    {"MaxVan", BC::bcMaxVan},
    {"Policard", BC::bcPolicard},
    {"RedeCompras", BC::bcRedeCompras},
    {"Sodexo", BC::bcSodexo},
    {"ValeCard", BC::bcValeCard},
    {"Verocheque", BC::bcVerocheque},
    {"VR", BC::bcVR},
    {"Ticket", BC::bcTicket},
    {"Outros", BC::bcOutros},
};
static_assert(std::size(kTBandTexts) == 28);

} // namespace

QV_DEFINE_TO_TEXT(TqvIndProc, IndProcToDescription, kIndProcTexts)

QString TPagToDescription(TqvTPag value, const QString& xPag) {
    // Both conditions are needed: fpOutro with "Permuta" gives "Permuta", fpOutro with an empty
    // text goes on to the table, and fpCheque ignores the text. A text of blanks counts as not
    // empty and is returned as it is.
    if (value == TqvTPag::fpOutro && !xPag.isEmpty())
        return xPag;
    return EnumValueToText(value, kTPagTexts);
}

QV_DEFINE_TO_TEXT(TqvTBand, TBandToDescription, kTBandTexts)

} // namespace qv::nfe
