/*
 * Pins the exact texts, accents and odd casing included, that the description functions return for
 * payment, card, process, vehicle and freight codes. Fallbacks differ by input: a raw number or
 * string with no table entry usually comes back joined to a not-defined text, while an enumerator
 * cast from outside its range gives an empty string. The functions are called directly and the
 * tests share no state, so they can run in any order.
 */
#include "nfe/model/NFeDescriptions.h"
#include "nfe/model/PrintDescriptions.h"

#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

TEST(PrintDescriptions, PaymentFormText) {
    EXPECT_EQ(TPagToDescription(TqvTPag::fpOutro, QString()), QStringLiteral("Outro"));
    // The second argument replaces the fixed text only for fpOutro, and only when it is not empty.
    // It comes back untrimmed, so the outer spaces must survive; for fpDinheiro below, the same
    // argument is ignored.
    EXPECT_EQ(TPagToDescription(TqvTPag::fpOutro, QStringLiteral(" Vale da casa ")),
              QStringLiteral(" Vale da casa "));
    EXPECT_EQ(TPagToDescription(TqvTPag::fpDinheiro, QStringLiteral("Vale da casa")),
              QStringLiteral("Dinheiro"));
    EXPECT_EQ(TPagToDescription(TqvTPag::fpDepositoBancario, QString()),
              QStringLiteral("Deposito Bancário"));
    EXPECT_EQ(TPagToDescription(TqvTPag::fpCartaoCredito, QString()),
              QStringLiteral("Cartão de Crédito"));
    EXPECT_EQ(TPagToDescription(TqvTPag::fpPagamentoInstantaneo, QString()),
              QStringLiteral("Pagamento Instantâneo (PIX)"));
    EXPECT_EQ(TPagToDescription(TqvTPag::fpRegimeEspecial, QString()),
              QStringLiteral("Regime Especial NFF"));
    // fpOutro is the upper bound of the loop, so it has to stay the last enumerator: a form added
    // after it would go unchecked.
    for (int i = 0; i <= static_cast<int>(TqvTPag::fpOutro); ++i)
        EXPECT_FALSE(TPagToDescription(static_cast<TqvTPag>(i), QString()).isEmpty()) << i;
}

TEST(PrintDescriptions, CardBrandAndProcessOrigin) {
    EXPECT_EQ(TBandToDescription(TqvTBand::bcVisa), QStringLiteral("Visa"));
    EXPECT_EQ(TBandToDescription(TqvTBand::bcDinersClub), QStringLiteral("Diners Club"));
    EXPECT_EQ(TBandToDescription(TqvTBand::bcJcB), QStringLiteral("JcB"));
    EXPECT_EQ(TBandToDescription(TqvTBand::bcTicket), QStringLiteral("Ticket"));
    EXPECT_EQ(TBandToDescription(TqvTBand::bcOutros), QStringLiteral("Outros"));
    for (int i = 0; i <= static_cast<int>(TqvTBand::bcOutros); ++i)
        EXPECT_FALSE(TBandToDescription(static_cast<TqvTBand>(i)).isEmpty()) << i;

    EXPECT_EQ(IndProcToDescription(TqvIndProc::ipSEFAZ), QStringLiteral("SEFAZ"));
    EXPECT_EQ(IndProcToDescription(TqvIndProc::ipJusticaFederal),
              QStringLiteral("JUSTIÇA FEDERAL"));
    EXPECT_EQ(IndProcToDescription(TqvIndProc::ipSecexRFB), QStringLiteral("SECEX / RFB"));
    EXPECT_EQ(IndProcToDescription(TqvIndProc::ipOutros), QStringLiteral("OUTROS"));
}

TEST(NFeDescriptions, VehicleCodesAndTheirFallbacks) {
    EXPECT_EQ(TpRestToDescription(0), QStringLiteral("0-NÃO HÁ"));
    EXPECT_EQ(TpRestToDescription(9), QStringLiteral("9-OUTRAS"));
    // 7 has no entry, so the number and the fallback text are joined without the dash that a known
    // code gets.
    EXPECT_EQ(TpRestToDescription(7), QStringLiteral("7NÃO DEFINIDO"));

    // A one-digit colour matches the two-digit entry: 1 and 01 both give 01-AMARELO. A code that
    // matches nothing is put in front of the fallback text as it came.
    EXPECT_EQ(CorToDescription(QStringLiteral("1")), QStringLiteral("01-AMARELO"));
    EXPECT_EQ(CorToDescription(QStringLiteral("01")), QStringLiteral("01-AMARELO"));
    EXPECT_EQ(CorToDescription(QStringLiteral("16")), QStringLiteral("16-FANTASIA"));
    EXPECT_EQ(CorToDescription(QStringLiteral("AZ")), QStringLiteral("AZNÃO DEFINIDA"));
    EXPECT_EQ(CorToDescription(QStringLiteral("17")), QStringLiteral("17NÃO DEFINIDA"));

    EXPECT_EQ(VinToDescription(QStringLiteral("R")), QStringLiteral("R-REMARCADO"));
    EXPECT_EQ(VinToDescription(QStringLiteral("N")), QStringLiteral("N-NORMAL"));
    // The match is case-sensitive, and this fallback leaves the input out: r gives only the text,
    // not r followed by it.
    EXPECT_EQ(VinToDescription(QStringLiteral("r")), QStringLiteral("NÃO DEFINIDA"));

    EXPECT_EQ(EspVeicToDescription(5), QStringLiteral("05-TRAÇÃO"));
    // Known types print with two digits, 5 as 05, but an unknown 8 stays a plain 8 before the
    // fallback text.
    EXPECT_EQ(EspVeicToDescription(8), QStringLiteral("8NÃO DEFINIDA"));
    EXPECT_EQ(TpVeicToDescription(14), QStringLiteral("14-CAMINHÃO"));
    EXPECT_EQ(TpVeicToDescription(26), QStringLiteral("26-MOTOR-CASA"));
    EXPECT_EQ(TpVeicToDescription(27), QStringLiteral("27NÃO DEFINIDO"));
    EXPECT_EQ(TpCombToDescription(QStringLiteral("18")), QStringLiteral("18-GASOLINA/ELÉTRICO"));
    EXPECT_EQ(TpCombToDescription(QStringLiteral("10")), QStringLiteral("10-DIESEL / GNC"));
    EXPECT_EQ(TpCombToDescription(QStringLiteral("19")), QStringLiteral("19NÃO DEFINIDO"));
    // An empty code adds nothing in front, so the fallback text stands alone.
    EXPECT_EQ(TpCombToDescription(QString()), QStringLiteral("NÃO DEFINIDO"));

    EXPECT_EQ(CondVeicToDescription(TqvCondVeic::cvSemiAcabado), QStringLiteral("3-SEMI-ACABADO"));
    EXPECT_EQ(TpOpToDescription(TqvTpOp::tovFaturamentoDireto),
              QStringLiteral("2-FAT. DIRETO CONS. FINAL"));
    // The leading number is the code and not the ordinal: tovOutros is the last enumerator,
    // ordinal 3, yet it prints 0.
    EXPECT_EQ(TpOpToDescription(TqvTpOp::tovOutros), QStringLiteral("0-OUTROS"));
    EXPECT_EQ(TpArmaToDescription(TqvTpArma::tarUsoRestrito), QStringLiteral("1-USO RESTRITO"));
    // The ordinals end at 3, so 4 is the first value outside the enumeration.
    EXPECT_EQ(TpOpToDescription(static_cast<TqvTpOp>(4)), QString());
}

// The number in front stays the same for an enumerator in every layout compared here; only the
// wording changes. Code 1 reads DEST/REM in 3.10 and DESTINATARIO in 4.00, so a caller has to pass
// the version of the document being printed.
TEST(NFeDescriptions, FreightTextsDependOnTheLayoutVersion) {
    EXPECT_EQ(ModFreteToDescription(TqvModFrete::mfDestinatario, TqvVersaoDF::ve310),
              QStringLiteral("1 - DEST/REM"));
    EXPECT_EQ(ModFreteToDescription(TqvModFrete::mfDestinatario, TqvVersaoDF::ve400),
              QStringLiteral("1 - DESTINATARIO"));
    EXPECT_EQ(ModFreteToDescription(TqvModFrete::mfRemetente, TqvVersaoDF::ve200),
              QStringLiteral("0 - EMITENTE"));
    EXPECT_EQ(ModFreteToDescription(TqvModFrete::mfRemetente, TqvVersaoDF::ve400),
              QStringLiteral("0 - REMETENTE"));
    EXPECT_EQ(ModFreteToDescription(TqvModFrete::mfSemFrete, TqvVersaoDF::ve300),
              QStringLiteral("9 - SEM FRETE"));
    EXPECT_EQ(ModFreteToDescription(TqvModFrete::mfPropRemetente, TqvVersaoDF::ve400),
              QStringLiteral("3 - PROP/REMT"));
    // The four versions have ordinals 0 to 3. With 4 no wording can be chosen, and the result is
    // empty even though the freight value itself is valid.
    EXPECT_EQ(ModFreteToDescription(TqvModFrete::mfTerceiros, static_cast<TqvVersaoDF>(4)),
              QString());
}

} // namespace
