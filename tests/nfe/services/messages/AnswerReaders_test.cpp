// The readers of the authority's answers, over the corpus of canned answers:
// status, batch receipt, receipt query, protocol query, events, taxpayer
// query and security codes. Run in the shop's zone and in UTC: date-times
// read as the wall time written.
#include "nfe/services/messages/TRetAdmCSCNFCe.h"
#include "nfe/services/messages/TRetConsCad.h"
#include "nfe/services/messages/TRetConsReciDFe.h"
#include "nfe/services/messages/TRetConsSitNFe.h"
#include "nfe/services/messages/TRetConsStatServ.h"
#include "nfe/services/messages/TRetDistDFeInt.h"
#include "nfe/services/messages/TRetEventoNFe.h"
#include "nfe/services/messages/TRetInutNFe.h"
#include "nfe/services/messages/TretEnvNFe.h"
#include "tests/nfe/services/messages/MessageSamples.h"
#include "tests/support/CannedAnswers.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <functional>

using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::CannedAnswer;

namespace {

// The authority writes its moments with their offset, -03:00.
const QTimeZone kSefaz(-3 * 3600);
// Built from kSefaz, which must stay above it, since objects in one source file are initialised in
// the order they are written. QDateTime equality compares moments, so this value equals 17:03:02
// UTC. A reader that dropped the offset would match only on a machine that is itself at -03:00.
const QDateTime kReceived(QDate(2019, 5, 10), QTime(14, 3, 2), kSefaz);

// Works with any record that has a Leitor and a ReadXml. The result is handed back rather than
// asserted here, because some tests below expect false and then look at what the record holds.
template <class Reader> bool Read(Reader& reader, const QString& text) {
    reader.Leitor.Arquivo = text;
    return reader.ReadXml();
}

} // namespace

// Covers an answer whose values sit directly in the record, with no list or nested record to fill.
TEST(AnswerReaders, ServiceStatus) {
    TRetConsStatServ answer;
    ASSERT_TRUE(Read(answer, CannedAnswer(QStringLiteral("retConsStatServ-107.xml"))));
    EXPECT_EQ(answer.versao, QStringLiteral("4.00"));
    EXPECT_EQ(answer.tpAmb, TqvTipoAmbiente::taHomologacao);
    EXPECT_EQ(answer.verAplic, QStringLiteral("SP_NFE_PL009_V4"));
    EXPECT_EQ(answer.cStat, 107);
    EXPECT_EQ(answer.xMotivo, QStringLiteral("Serviço em Operação"));
    EXPECT_EQ(answer.cUF, 35);
    // 14:03:02 at -03:00 is read as written, in any zone of the machine.
    EXPECT_EQ(answer.dhRecbto, kReceived);
    // The equality above would also hold for the same moment expressed in UTC. Formatting it shows
    // that the wall time itself was kept: a value converted to UTC would print 17:03:02.
    EXPECT_EQ(answer.dhRecbto.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
              QStringLiteral("10/05/2019 14:03:02"));
    EXPECT_EQ(answer.tMed, 1);
    // An unset moment is an invalid QDateTime, not some default date, so callers have to test
    // isValid() before using it.
    EXPECT_FALSE(answer.dhRetorno.isValid());
    EXPECT_TRUE(answer.xObs.isEmpty());
}

// The receipt number and its waiting time land in the nested infRec, while the status stays on the
// answer itself. The number read here is the same one that the receipt query answers below carry
// in nRec.
TEST(AnswerReaders, BatchReceipt) {
    TretEnvNFe answer;
    ASSERT_TRUE(Read(answer, CannedAnswer(QStringLiteral("retEnviNFe-103.xml"))));
    EXPECT_EQ(answer.cStat, 103);
    EXPECT_EQ(answer.cUF, 35);
    EXPECT_EQ(answer.infRec.nRec, QStringLiteral("351000012345678"));
    EXPECT_EQ(answer.infRec.tMed, 1);
    EXPECT_EQ(answer.infRec.dhRecbto, kReceived);
}

// Two answers to the same receipt, told apart by cStat: 105 leaves ProtDFe empty, 104 fills one
// item for each protocol. Each is read into a new record, so nothing from the first can show up in
// the second.
TEST(AnswerReaders, ReceiptQueryKeepsTheProtocolsOfAProcessedBatchOnly) {
    const QString processing = CannedAnswer(QStringLiteral("retConsReciNFe-105.xml"));
    TRetConsReciDFe pending(QStringLiteral("NFe"));
    ASSERT_TRUE(Read(pending, processing));
    EXPECT_EQ(pending.cStat, 105);
    EXPECT_EQ(pending.nRec, QStringLiteral("351000012345678"));
    EXPECT_TRUE(pending.ProtDFe.IsEmpty());

    const QString processed = CannedAnswer(QStringLiteral("retConsReciNFe-104.xml"));
    TRetConsReciDFe answer(QStringLiteral("NFe"));
    ASSERT_TRUE(Read(answer, processed));
    EXPECT_EQ(answer.cStat, 104);
    // An ASSERT, because the ItemAt calls below depend on both items being there.
    ASSERT_EQ(answer.ProtDFe.Count(), 2);

    const TProtDFeCollectionItem& first = answer.ProtDFe.ItemAt(0);
    EXPECT_EQ(first.Id, QStringLiteral("ID135190000000124"));
    EXPECT_EQ(first.chDFe, kNFeKey);
    EXPECT_EQ(first.nProt, QStringLiteral("135190000000124"));
    EXPECT_EQ(first.cStat, 100);
    EXPECT_EQ(first.dhRecbto, kReceived);
    EXPECT_EQ(first.tpAmb, TqvTipoAmbiente::taHomologacao);
    EXPECT_FALSE(first.digVal.isEmpty());
    // Kept verbatim, its signature included, up to its own end tag.
    const qsizetype start = processed.indexOf(QLatin1String("<protNFe"));
    // The end tag is 10 characters long, and adding them makes the slice include the tag. Both
    // searches find the first occurrence, which is why this slice belongs to item 0.
    const qsizetype end = processed.indexOf(QLatin1String("</protNFe>")) + 10;
    EXPECT_EQ(first.XmlProt, processed.mid(start, end - start));
    EXPECT_TRUE(first.XmlProt.contains(QLatin1String("<Signature")));

    // A batch status of 104 says nothing about the single notes: this one was refused with 539
    // while its neighbour has 100. Its item is kept all the same, with no protocol number and no
    // signature, so callers must check cStat item by item.
    const TProtDFeCollectionItem& second = answer.ProtDFe.ItemAt(1);
    EXPECT_EQ(second.chDFe, kOtherNFeKey);
    EXPECT_EQ(second.cStat, 539);
    EXPECT_TRUE(second.nProt.isEmpty());
    EXPECT_TRUE(second.xMotivo.startsWith(QStringLiteral("Rejeição: Duplicidade")));
    EXPECT_TRUE(second.XmlProt.startsWith(QLatin1String("<protNFe")));
    EXPECT_TRUE(second.XmlProt.endsWith(QLatin1String("</protNFe>")));
    EXPECT_FALSE(second.XmlProt.contains(QLatin1String("<Signature")));

    // A protocol without infProt keeps only its text.
    TRetConsReciDFe bare(QStringLiteral("NFe"));
    // The smallest text that still yields an item: the protocol element is there but empty. The
    // list gets its entry from protNFe itself, not from the infProt inside it.
    ASSERT_TRUE(Read(bare, QStringLiteral("<retConsReciNFe versao=\"4.00\"><cStat>104</cStat>"
                                          "<protNFe versao=\"4.00\"></protNFe></retConsReciNFe>")));
    ASSERT_EQ(bare.ProtDFe.Count(), 1);
    EXPECT_EQ(bare.ProtDFe.ItemAt(0).XmlProt,
              QStringLiteral("<protNFe versao=\"4.00\"></protNFe>"));
    EXPECT_TRUE(bare.ProtDFe.ItemAt(0).chDFe.isEmpty());
}

// A false result does not mean an empty record. The values read before the failure remain, and a
// caller that ignores the result could take them for a complete answer.
TEST(AnswerReaders, AFailureInsideKeepsWhatWasReadBeforeIt) {
    QString text = CannedAnswer(QStringLiteral("retConsReciNFe-104.xml"));
    // The last match lies in the second protocol, so the first one stays readable.
    const qsizetype second = text.lastIndexOf(QLatin1String("<dhRecbto>2019-05-10"));
    // The pattern is 20 characters, 10 for the tag and 10 for the date, and the replacement is
    // just as long. Only the month changes, to XX, which cannot be converted to a date, while the
    // XML stays well formed.
    text.replace(second, 20, QStringLiteral("<dhRecbto>2019-XX-10"));
    TRetConsReciDFe answer(QStringLiteral("NFe"));
    EXPECT_FALSE(Read(answer, text));
    // The second item was already in the list when its date failed, and its key had been read by
    // then. Hence the count is 2 and not 1.
    ASSERT_EQ(answer.ProtDFe.Count(), 2);
    EXPECT_EQ(answer.ProtDFe.ItemAt(0).nProt, QStringLiteral("135190000000124"));
    EXPECT_EQ(answer.ProtDFe.ItemAt(1).chDFe, kOtherNFeKey);
}

// The plain case: a protocol, no cancellation and no events. The parts the answer has nothing for
// keep their defaults.
TEST(AnswerReaders, ProtocolQueryAuthorised) {
    TRetConsSitNFe answer;
    ASSERT_TRUE(Read(answer, CannedAnswer(QStringLiteral("retConsSitNFe-100.xml"))));
    EXPECT_EQ(answer.cStat, 100);
    EXPECT_EQ(answer.chNFe, kNFeKey);
    EXPECT_EQ(answer.protNFe.nProt, QStringLiteral("135190000000124"));
    EXPECT_EQ(answer.protNFe.cStat, 100);
    EXPECT_EQ(answer.protNFe.dhRecbto, kReceived);
    EXPECT_TRUE(answer.XmlProtNFe.startsWith(QLatin1String("<protNFe versao=\"4.00\">")));
    // Zero is the status of a cancellation record that was never filled, which lets a caller tell
    // it from the 101 in the next test.
    EXPECT_EQ(answer.retCancNFe.cStat, 0);
    // The event list is held through a pointer. It is expected to exist even without events, and
    // the ASSERT stops the test before the next line would follow a null one.
    ASSERT_TRUE(answer.procEventoNFe);
    EXPECT_TRUE(answer.procEventoNFe->IsEmpty());
}

TEST(AnswerReaders, ProtocolQueryCancelledWithItsEvents) {
    const QString text = CannedAnswer(QStringLiteral("retConsSitNFe-101-events.xml"));
    TRetConsSitNFe answer;
    ASSERT_TRUE(Read(answer, text));
    EXPECT_EQ(answer.cStat, 101);
    // The note as a whole reports 101, yet its authorisation protocol keeps its own 100. The
    // cancellation goes to retCancNFe and does not overwrite the protocol.
    EXPECT_EQ(answer.protNFe.cStat, 100);
    EXPECT_EQ(answer.protNFe.nProt, QStringLiteral("135190000000124"));
    EXPECT_EQ(answer.retCancNFe.cStat, 101);
    EXPECT_EQ(answer.retCancNFe.nProt, QStringLiteral("135190000000203"));
    EXPECT_EQ(answer.retCancNFe.chNFe, kNFeKey);

    ASSERT_EQ(answer.procEventoNFe->Count(), 3);
    const TqvTpEvento types[] = {TqvTpEvento::teCCe, TqvTpEvento::teCCe,
                                 TqvTpEvento::teCancelamento};
    // In document order, matching types above. The last number is also the one expected in
    // retCancNFe.nProt, so the cancellation shows up both there and as the third event.
    const char* protocols[] = {"135190000000201", "135190000000202", "135190000000203"};
    // Search position in the text, moved past each event in turn. Without it every round would
    // find the first event again and compare all three records with it.
    qsizetype from = 0;
    for (int i = 0; i < 3; ++i) {
        const TRetEventoNFe& event = answer.procEventoNFe->ItemAt(i).RetEventoNFe;
        const qsizetype start = text.indexOf(QLatin1String("<procEventoNFe"), from);
        // The end tag has 16 characters. Adding them makes the slice whole and leaves the next
        // search just behind this event.
        from = text.indexOf(QLatin1String("</procEventoNFe>"), start) + 16;
        EXPECT_EQ(event.Xml, text.mid(start, from - start)) << i;
        EXPECT_EQ(event.InfEvento.tpEvento, types[i]) << i;
        EXPECT_EQ(event.InfEvento.VersaoEvento, QStringLiteral("1")) << i;
        ASSERT_EQ(event.retEvento.Count(), 1) << i;
        EXPECT_EQ(event.retEvento.ItemAt(0).RetInfEvento.nProt, QString::fromUtf8(protocols[i]));
        // A lone retEvento gives the record its answer's values.
        EXPECT_EQ(event.cStat, 135) << i;
        // An event inside a query answer belongs to no batch, so idLote stays 0, whereas the batch
        // answer further down gives 42.
        EXPECT_EQ(event.idLote, 0) << i;
    }
    const TRetEventoNFe& letter = answer.procEventoNFe->ItemAt(1).RetEventoNFe;
    EXPECT_EQ(letter.InfEvento.nSeqEvento, 2);
    EXPECT_EQ(letter.InfEvento.detEvento.xCorrecao,
              QStringLiteral("Numero do endereco do destinatario e 120"));
    // An XML signature points at the element it signs by its Id with a hash in front. The
    // comparison ties the signature that was read to this very event and not to a neighbour.
    EXPECT_EQ(letter.signature.URI, QLatin1Char('#') + letter.InfEvento.Id);
    EXPECT_FALSE(letter.signature.SignatureValue.isEmpty());
    const TRetEventoNFe& cancellation = answer.procEventoNFe->ItemAt(2).RetEventoNFe;
    // A bare ampersand is not allowed in XML text, so it must be escaped in the source. The field
    // holds the decoded character, while event.Xml, compared above, keeps the text as it was
    // written.
    EXPECT_EQ(cancellation.InfEvento.detEvento.xJust,
              QStringLiteral("Cliente desistiu da compra & devolveu"));
    EXPECT_EQ(cancellation.InfEvento.CNPJ, kShopCnpj);
    EXPECT_EQ(cancellation.InfEvento.dhEvento, QDateTime(QDate(2019, 5, 11), QTime(9, 15), kSefaz));
}

TEST(AnswerReaders, ProtocolQueryOtherStatusesLeaveTheProtocolAlone) {
    TRetConsSitNFe answer;
    // Set before reading, to show that a status such as 217 neither fills nor clears the protocol.
    // A record used twice can therefore still hold the earlier protocol, and cStat has to be
    // checked first.
    answer.protNFe.nProt = QStringLiteral("kept");
    ASSERT_TRUE(Read(answer, CannedAnswer(QStringLiteral("retConsSitNFe-217.xml"))));
    EXPECT_EQ(answer.cStat, 217);
    EXPECT_EQ(answer.protNFe.nProt, QStringLiteral("kept"));
    EXPECT_TRUE(answer.XmlProtNFe.isEmpty());

    // A synchronous batch answer is read as a query answer once its root is renamed.
    QString batch = CannedAnswer(QStringLiteral("retEnviNFe-104-sync.xml"));
    // QString::replace changes all occurrences, so the start and end tags of the root are renamed
    // together and the text stays well formed.
    batch.replace(QLatin1String("retEnviNFe"), QLatin1String("retConsSitNFe"));
    TRetConsSitNFe sync;
    ASSERT_TRUE(Read(sync, batch));
    EXPECT_EQ(sync.cStat, 104);
    EXPECT_EQ(sync.protNFe.chNFe, kKey);
    EXPECT_EQ(sync.protNFe.cStat, 100);
    EXPECT_EQ(sync.protNFe.nProt, QStringLiteral("135190000000123"));
    // The answer has no key of its own: the protocol's is the first in it.
    EXPECT_EQ(sync.chNFe, kKey);
}

// Here the record is filled from the reply to a sent batch: the results go to retEvento, one item
// for each event. The request part, InfEvento, keeps its defaults.
TEST(AnswerReaders, EventBatchAnswer) {
    TRetEventoNFe answer;
    ASSERT_TRUE(Read(answer, CannedAnswer(QStringLiteral("retEnvEvento-128.xml"))));
    EXPECT_EQ(answer.idLote, 42);
    EXPECT_EQ(answer.cStat, 128);
    EXPECT_EQ(answer.cOrgao, 35);
    EXPECT_EQ(answer.versao, QStringLiteral("1.00"));
    EXPECT_EQ(answer.InfEvento.tpEvento, TqvTpEvento::teNaoMapeado); // no request in it
    // Guards the two ItemAt calls below.
    ASSERT_EQ(answer.retEvento.Count(), 2);

    const TRetInfEvento& cancellation = answer.retEvento.ItemAt(0).RetInfEvento;
    EXPECT_EQ(cancellation.tpEvento, TqvTpEvento::teCancelamento);
    EXPECT_EQ(cancellation.chNFe, kNFeKey);
    EXPECT_EQ(cancellation.cStat, 135);
    EXPECT_EQ(cancellation.CNPJDest, QStringLiteral("99888777000100"));
    EXPECT_EQ(cancellation.nProt, QStringLiteral("135190000000203"));
    EXPECT_EQ(cancellation.dhRegEvento, QDateTime(QDate(2019, 5, 11), QTime(9, 15, 5), kSefaz));
    // The text kept for a result is its infEvento element alone, without the retEvento around it.
    // In the query answer above, by contrast, event.Xml holds the whole procEventoNFe.
    EXPECT_TRUE(cancellation.Xml.startsWith(QLatin1String("<infEvento Id=\"ID135190000000203\"")));
    EXPECT_TRUE(cancellation.Xml.endsWith(QLatin1String("</infEvento>")));

    const TRetInfEvento& letter = answer.retEvento.ItemAt(1).RetInfEvento;
    EXPECT_EQ(letter.tpEvento, TqvTpEvento::teCCe);
    EXPECT_EQ(letter.CNPJDest, QStringLiteral("12345678909")); // CPFDest, kept in CNPJDest
    EXPECT_EQ(letter.emailDest, QStringLiteral("cliente@example.com"));

    TRetEventoNFe pending;
    // The root is a single retEvento with no batch around it, and it still becomes one item of the
    // list. Its chNFePend element is repeated, and each occurrence has to give an entry of its
    // own, in document order.
    ASSERT_TRUE(Read(pending, QStringLiteral("<retEvento versao=\"1.00\"><infEvento><cStat>136"
                                             "</cStat><chNFePend>") +
                                  kNFeKey + QStringLiteral("</chNFePend><chNFePend>") +
                                  kOtherNFeKey +
                                  QStringLiteral("</chNFePend></infEvento></retEvento>")));
    const TRetchNFePendCollection& keys = pending.retEvento.ItemAt(0).RetInfEvento.chNFePend;
    ASSERT_EQ(keys.Count(), 2);
    EXPECT_EQ(keys.ItemAt(0).ChavePend, kNFeKey);
    EXPECT_EQ(keys.ItemAt(1).ChavePend, kOtherNFeKey);
}

// The registrations come as a list inside the answer, and the general fields are read beside it.
TEST(AnswerReaders, TaxpayerQuery) {
    TRetConsCad answer;
    ASSERT_TRUE(Read(answer, CannedAnswer(QStringLiteral("retConsCad-111.xml"))));
    EXPECT_EQ(answer.versao, QStringLiteral("2.00"));
    EXPECT_EQ(answer.cStat, 111);
    EXPECT_EQ(answer.UF, QStringLiteral("SP"));
    EXPECT_EQ(answer.dhCons, kReceived);
    ASSERT_EQ(answer.InfCad.Count(), 2);
    const TInfCadCollectionItem& first = answer.InfCad.ItemAt(0);
    EXPECT_EQ(first.CNPJ, QStringLiteral("01222333000181")); // 13 digits filled to 14
    EXPECT_TRUE(first.CPF.isEmpty());
    EXPECT_EQ(first.IE, QStringLiteral("110042490114"));
    EXPECT_EQ(first.xNome, QStringLiteral("ÓTICA QUORVIN LTDA"));
    EXPECT_EQ(first.CNAE, 4774100);
    EXPECT_EQ(first.dIniAtiv, QDate(2010, 3, 1));
    // No closing date was read, so the QDate is invalid and must be tested before it is shown.
    EXPECT_FALSE(first.dBaixa.isValid());
    EXPECT_EQ(first.xLgr, QStringLiteral("RUA DAS FLORES"));
    EXPECT_EQ(first.cMun, 3550308);
    // The field is a number, so the leading zero of 01310100 is lost. Code that prints it has to
    // pad it back to eight digits.
    EXPECT_EQ(first.CEP, 1310100); // "01310-100": its digits
    EXPECT_EQ(answer.InfCad.ItemAt(1).xNome, QStringLiteral("ÓTICA QUORVIN FILIAL"));
    // The answer's own documents are those of the last registration read.
    EXPECT_EQ(answer.CNPJ, QStringLiteral("99888777000100"));

    TRetConsCad none;
    ASSERT_TRUE(Read(none, QStringLiteral("<retConsCad versao=\"2.00\"><infCons><cStat>259"
                                          "</cStat></infCons></retConsCad>")));
    EXPECT_EQ(none.cStat, 259);
    // An answer without registrations still gives one blank item. Count() therefore cannot tell
    // whether anything was found: use cStat, or check the item's fields.
    ASSERT_EQ(none.InfCad.Count(), 1);
    EXPECT_TRUE(none.InfCad.ItemAt(0).IE.isEmpty());
}

// Covers a query that returns two codes, then a reply that carries none.
TEST(AnswerReaders, SecurityCodes) {
    TRetAdmCSCNFCe answer;
    ASSERT_TRUE(Read(answer, CannedAnswer(QStringLiteral("retAdmCscNFCe-150.xml"))));
    EXPECT_EQ(answer.cStat, 150);
    EXPECT_EQ(answer.indOp, TqvIndOp::ioConsultaCSC);
    ASSERT_EQ(answer.dadosCsc.Count(), 2);
    EXPECT_EQ(answer.dadosCsc.ItemAt(0).idCsc, 1);
    EXPECT_EQ(answer.dadosCsc.ItemAt(1).idCsc, 2);
    EXPECT_EQ(answer.dadosCsc.ItemAt(1).codigoCsc, QStringLiteral("H8G7F6E5D4C3B2A1"));

    TRetAdmCSCNFCe none;
    ASSERT_TRUE(Read(none, QStringLiteral("<retAdmCscNFCe versao=\"1.00\"><indOp>2</indOp>"
                                          "<cStat>151</cStat></retAdmCscNFCe>")));
    EXPECT_EQ(none.indOp, TqvIndOp::ioNovoCSC);
    // As with the taxpayer query, an answer without a dadosCsc element yields one blank item,
    // whose idCsc is 0, and not an empty list.
    ASSERT_EQ(none.dadosCsc.Count(), 1);
    EXPECT_EQ(none.dadosCsc.ItemAt(0).idCsc, 0);
}

TEST(AnswerReaders, NoAnswerRootMeansFalse) {
    // A SOAP fault, an empty text: no reader finds its root, none throws.
    for (const QString& text :
         {CannedAnswer(QStringLiteral("soap-fault.xml")), QString(), QStringLiteral("<html/>")}) {
        // Nine readers run over three texts, 27 calls in all, each with a new record. Every lambda
        // has its own type, so std::function is needed to put them in one array. They hold text by
        // reference, which works because they are built and called within the same round of the
        // loop.
        const std::function<bool()> readers[] = {
            [&] {
                TRetConsStatServ r;
                return Read(r, text);
            },
            [&] {
                TretEnvNFe r;
                return Read(r, text);
            },
            [&] {
                TRetConsReciDFe r(QStringLiteral("NFe"));
                return Read(r, text);
            },
            [&] {
                TRetConsSitNFe r;
                return Read(r, text);
            },
            [&] {
                TRetInutNFe r;
                return Read(r, text);
            },
            [&] {
                TRetEventoNFe r;
                return Read(r, text);
            },
            [&] {
                TRetConsCad r;
                return Read(r, text);
            },
            [&] {
                TRetAdmCSCNFCe r;
                return Read(r, text);
            },
            [&] {
                TRetDistDFeInt r(QStringLiteral("NFe"));
                return Read(r, text);
            },
        };
        // The index goes into the message because the failing line is the same for all readers; 0
        // is the status reader and 8 the distribution reader. An exception would fail the test as
        // well.
        for (std::size_t i = 0; i < std::size(readers); ++i)
            EXPECT_FALSE(readers[i]()) << "reader " << i;
    }
}
