// The document distribution answer: each docZip decoded (Base64, then gzip
// or zlib by its first bytes), read as UTF-8 once, and taken apart as a
// document summary, an event summary, a full document or a full event.
#include "nfe/services/messages/TRetDistDFeInt.h"
#include "platform/core/AppError.h"
#include "tests/nfe/services/messages/MessageSamples.h"
#include "tests/support/CannedAnswers.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::CannedAnswer;

namespace {

// The moments of the distributed documents carry the offset -03:00.
const QTimeZone kSefaz(-3 * 3600);

// Put in front of the corpus documents to form the expected Xml of each decoded docZip.
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// The document of the corpus a docZip was made from, without a declaration.
QString Document(const QString& name) {
    // Drops the declaration when the file has one, so that callers can add kDeclaration without
    // ending up with two. The cut starts 2 characters after the position of the closing mark,
    // which is its length. Whatever follows, line breaks included, is kept.
    QString text = CannedAnswer(QStringLiteral("distribution/") + name);
    if (text.startsWith(QLatin1String("<?xml")))
        text = text.mid(text.indexOf(QLatin1String("?>")) + 2);
    return text;
}

// An answer with the given docZip elements, each (schema, content).
QString Answer(const QList<QPair<QString, QString>>& documents) {
    // The NSUs count up from 1 and are padded with zeros to 15 digits, so the first docZip gets
    // 000000000000001. The ultNSU and maxNSU below are fixed at 9 and 10, whatever the number of
    // documents. Schema and content go in through one two-string arg call, so a percent sign in
    // the first could not be taken for the place of the second.
    QString zips;
    int nsu = 1;
    for (const auto& [schema, content] : documents)
        zips += QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>")
                    .arg(nsu++, 15, 10, QLatin1Char('0'))
                    .arg(schema, content);
    return QStringLiteral("<retDistDFeInt versao=\"1.01\" ") + kNamespace +
           QStringLiteral("><tpAmb>2</tpAmb><cStat>138</cStat><ultNSU>000000000000009</ultNSU>"
                          "<maxNSU>000000000000010</maxNSU><loteDistDFeInt>") +
           zips + QStringLiteral("</loteDistDFeInt></retDistDFeInt>");
}

// A zlib stream of the text in Base64 (Qt's compression less its length prefix).
QString Zlib(const QString& text) {
    // qCompress writes the uncompressed length in 4 bytes before the stream; they are not part of
    // the zlib format and would hide its first bytes from the reader. Base64 is plain ASCII, so
    // fromLatin1 loses nothing.
    return QString::fromLatin1(qCompress(text.toUtf8()).mid(4).toBase64());
}

} // namespace

// One answer with three documents of different kinds. Schema tells which part of an item is
// filled: resDFe for the summary and the full note, procEvento for the event.
TEST(Distribution, CorpusAnswerFillsEachKindOfDocument) {
    TRetDistDFeInt answer(QStringLiteral("NFe"));
    const QString text = CannedAnswer(QStringLiteral("retDistDFeInt-138.xml"));
    answer.Leitor.Arquivo = text;
    ASSERT_TRUE(answer.ReadXml());
    // The complete answer is kept as received, besides the Xml of each document.
    EXPECT_EQ(answer.Xml, text);
    EXPECT_EQ(answer.versao, QStringLiteral("1.01"));
    EXPECT_EQ(answer.cStat, 138);
    EXPECT_EQ(answer.dhResp, QDateTime(QDate(2019, 5, 10), QTime(14, 3, 2), kSefaz));
    // The NSUs stay text, so their leading zeros survive and they can be sent back in the same
    // form.
    EXPECT_EQ(answer.ultNSU, QStringLiteral("000000000000103"));
    EXPECT_EQ(answer.maxNSU, QStringLiteral("000000000000150"));
    ASSERT_EQ(answer.docZip.Count(), 3);

    // A gzip summary; its name decoded from UTF-8 once.
    const TdocZipCollectionItem& summary = answer.docZip.ItemAt(0);
    EXPECT_EQ(summary.NSU, QStringLiteral("000000000000101"));
    EXPECT_EQ(summary.schema, TSchemaDFe::schresNFe);
    EXPECT_TRUE(summary.InfZip.startsWith(QLatin1String("H4sI"))); // gzip in Base64
    // Xml holds the decoded document, while InfZip, checked above, still holds the Base64 text it
    // came from.
    EXPECT_EQ(summary.Xml, kDeclaration + Document(QStringLiteral("resNFe.xml")));
    EXPECT_EQ(summary.resDFe.chDFe, kNFeKey);
    EXPECT_EQ(summary.resDFe.CNPJCPF, QStringLiteral("99888777000100"));
    // The accented letters would come out garbled if the UTF-8 bytes were decoded twice, and the
    // ampersand shows that escapes are resolved.
    EXPECT_EQ(summary.resDFe.xNome, QStringLiteral("LABORATÓRIO ÓPTICO ÁGUIA & CIA"));
    EXPECT_EQ(summary.resDFe.dhEmi, QDateTime(QDate(2019, 5, 9), QTime(10, 0), kSefaz));
    EXPECT_EQ(summary.resDFe.tpNF, TqvTpNF::tnSaida);
    EXPECT_EQ(summary.resDFe.vNF, Fixed4(1250.9));
    EXPECT_EQ(summary.resDFe.nProt, QStringLiteral("135190000000500"));
    EXPECT_EQ(summary.resDFe.cSitDFe, TqvCSitNFe::snAutorizado);

    // A zlib processed event.
    const TdocZipCollectionItem& event = answer.docZip.ItemAt(1);
    EXPECT_EQ(event.schema, TSchemaDFe::schprocEventoNFe);
    EXPECT_EQ(event.Xml, kDeclaration + Document(QStringLiteral("procEventoNFe.xml")));
    // Guards against a declaration being put before a document that already has one.
    EXPECT_EQ(event.Xml.count(QLatin1String("<?xml")), 1);
    const TprocEvento& proc = event.procEvento;
    // The Id is made of the letters ID, the event type 110111, the key of the note and the
    // two-digit sequence number 01.
    EXPECT_EQ(proc.Id, QStringLiteral("ID110111") + kNFeKey + QStringLiteral("01"));
    EXPECT_EQ(proc.tpEvento, TqvTpEvento::teCancelamento);
    EXPECT_EQ(proc.CNPJ, QStringLiteral("99888777000100"));
    EXPECT_EQ(proc.verEvento, QStringLiteral("1.00"));
    EXPECT_EQ(proc.dhEvento, QDateTime(QDate(2019, 5, 10), QTime(8, 30), kSefaz));
    EXPECT_EQ(proc.detEvento.descEvento, QStringLiteral("Cancelamento"));
    EXPECT_EQ(proc.detEvento.xJust, QStringLiteral("Pedido cancelado: erro na digitação do preço"));
    EXPECT_EQ(proc.RetinfEvento.cStat, 135);
    // Request and result each have an Id of their own. This one is ID followed by the protocol
    // number and must not overwrite proc.Id.
    EXPECT_EQ(proc.RetinfEvento.Id, QStringLiteral("ID135190000000501"));
    EXPECT_EQ(proc.RetinfEvento.CNPJDest, kShopCnpj);
    EXPECT_EQ(proc.RetinfEvento.nProt, QStringLiteral("135190000000501"));

    // A full note of the old layout: issued on a date alone, since cancelled.
    const TdocZipCollectionItem& note = answer.docZip.ItemAt(2);
    EXPECT_EQ(note.schema, TSchemaDFe::schprocNFe);
    EXPECT_EQ(note.Xml, kDeclaration + Document(QStringLiteral("nfeProc.xml")));
    // A full note fills the same resDFe fields as a summary, so a caller can list both kinds with
    // the same code.
    EXPECT_EQ(note.resDFe.chDFe, QStringLiteral("35190599888777000100550010000007891000007895"));
    EXPECT_EQ(note.resDFe.CNPJCPF, QStringLiteral("99888777000100"));
    EXPECT_EQ(note.resDFe.xNome, QStringLiteral("DISTRIBUIDORA DE LENTES SÃO JOSÉ"));
    // A date alone has no offset, so the expected value is midnight in the machine's local time,
    // unlike the other moments here, which are built with kSefaz.
    EXPECT_EQ(note.resDFe.dhEmi, QDateTime(QDate(2019, 5, 8), QTime(0, 0)));
    EXPECT_EQ(note.resDFe.vNF, Fixed4(980));
    EXPECT_EQ(note.resDFe.nProt, QStringLiteral("135190000000789"));
    EXPECT_EQ(note.resDFe.cSitDFe, TqvCSitNFe::snCancelada);
}

// This reader reports an unknown schema by an exception, not by returning false, so callers need a
// catch as well as a check of the result.
TEST(Distribution, AnUnknownSchemaThrowsAfterTheEarlierDocuments) {
    TRetDistDFeInt answer(QStringLiteral("NFe"));
    answer.Leitor.Arquivo = CannedAnswer(QStringLiteral("retDistDFeInt-unknown-schema.xml"));
    try {
        answer.ReadXml();
        FAIL() << "no error";
    } catch (const qv::AppError& error) {
        // The message quotes the rejected value, which lets a user see which schema was not
        // recognised.
        EXPECT_EQ(error.message(),
                  QStringLiteral("\"schresMDFeX\" não é um valor TSchemaDFe válido."));
    }
    ASSERT_EQ(answer.docZip.Count(), 2); // the second was begun, the third never
    EXPECT_EQ(answer.docZip.ItemAt(0).resDFe.chDFe, kNFeKey);
    // The NSU is already set although the schema failed, so a caller can tell at which document
    // reading stopped.
    EXPECT_EQ(answer.docZip.ItemAt(1).NSU, QStringLiteral("000000000000104"));
}

TEST(Distribution, ContentThatDoesNotDecodeThrows) {
    const QString summary = Document(QStringLiteral("resNFe.xml"));
    // Each case fails at a different step: the Base64, the detection of the compression, and the
    // inflating. The last cut is rounded down to a multiple of 4, so 1002 characters would give
    // 501 and then 500. It remains valid Base64, and only the zlib stream inside is incomplete.
    const QString cases[] = {
        QStringLiteral("@@@ not base64 @@@"),
        QString::fromLatin1(summary.toUtf8().toBase64()),     // not compressed
        Zlib(summary).left(Zlib(summary).size() / 2 / 4 * 4), // cut short
    };
    for (const QString& content : cases) {
        // A new record for each case, with a good document before the bad one. The check after the
        // throw then shows that the first document was read in this round.
        TRetDistDFeInt answer(QStringLiteral("NFe"));
        answer.Leitor.Arquivo = Answer({{QStringLiteral("resNFe_v1.01.xsd"), Zlib(summary)},
                                        {QStringLiteral("resNFe_v1.01.xsd"), content}});
        EXPECT_THROW(answer.ReadXml(), qv::AppError) << content.left(20).toStdString();
        EXPECT_EQ(answer.docZip.ItemAt(0).resDFe.chDFe, kNFeKey);
    }
}

TEST(Distribution, ListsInsideTheDocuments) {
    // An export registration event with two registered items, and an
    // answer without documents.
    const QString event =
        QStringLiteral("<procEventoNFe versao=\"1.00\"><evento><infEvento Id=\"ID790700") +
        kNFeKey +
        QStringLiteral("01\"><tpEvento>790700</tpEvento><detEvento versao=\"1.00\"><descEvento>"
                       "Averbação para Exportação</descEvento><tpAutor>5</tpAutor>"
                       "<itensAverbados><dhEmbarque>2019-05-01T10:00:00-03:00</dhEmbarque>"
                       "<nDue>19BR0000012345</nDue><nItem>1</nItem><qItem>10</qItem>"
                       "</itensAverbados><itensAverbados><nDue>19BR0000012346</nDue><nItem>2"
                       "</nItem><motAlteracao>1</motAlteracao></itensAverbados></detEvento>"
                       "</infEvento></evento></procEventoNFe>");
    TRetDistDFeInt answer(QStringLiteral("NFe"));
    answer.Leitor.Arquivo = Answer({{QStringLiteral("procEventoNFe_v1.00.xsd"), Zlib(event)}});
    ASSERT_TRUE(answer.ReadXml());
    // A reference into the answer, valid only while answer lives and its list is left alone.
    const TprocEvento_DetEvento& det = answer.docZip.ItemAt(0).procEvento.detEvento;
    EXPECT_EQ(det.descEvento, QStringLiteral("Averbação para Exportação"));
    EXPECT_EQ(det.tpAutor, 5);
    // The two entries do not have the same fields: only the first has dhEmbarque and qItem, only
    // the second motAlteracao. Each value must be taken from its own itensAverbados element, or
    // the second entry would repeat the nDue of the first.
    ASSERT_EQ(det.itensAverbados.Count(), 2);
    EXPECT_EQ(det.itensAverbados.ItemAt(0).nDue, QStringLiteral("19BR0000012345"));
    EXPECT_EQ(det.itensAverbados.ItemAt(0).qItem, 10);
    EXPECT_EQ(det.itensAverbados.ItemAt(0).dhEmbarque,
              QDateTime(QDate(2019, 5, 1), QTime(10, 0), kSefaz));
    EXPECT_EQ(det.itensAverbados.ItemAt(1).nItem, 2);
    EXPECT_EQ(det.itensAverbados.ItemAt(1).motAlteracao, 1);

    TRetDistDFeInt empty(QStringLiteral("NFe"));
    // The list element is present but empty. ReadXml still returns true, so a caller learns from
    // IsEmpty() that nothing came, and the two NSUs are read all the same.
    empty.Leitor.Arquivo = Answer({});
    ASSERT_TRUE(empty.ReadXml());
    EXPECT_TRUE(empty.docZip.IsEmpty());
    EXPECT_EQ(empty.ultNSU, QStringLiteral("000000000000009"));
    EXPECT_EQ(empty.maxNSU, QStringLiteral("000000000000010"));
}
