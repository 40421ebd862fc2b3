// Answers that arrive inside a sound SOAP envelope but cannot be read: a
// message cut short on the way, or an empty one. Every service says so with
// its name instead of taking it as a refusal with status 0; and a
// distributed document that would inflate without end is refused.
#include "nfe/services/messages/DocZip.h"
#include "platform/core/AppError.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <zlib.h>

using namespace qv::nfe;
using namespace qv::nfe::samples;

namespace {

const QString kCnpj = QStringLiteral("11222333000181");

// The content goes in raw and takes the default namespace declared here, so its elements need no
// xmlns.
QString Root(const QString& name, const QString& version, const QString& content) {
    return QLatin1Char('<') + name + QStringLiteral(" versao=\"") + version +
           QStringLiteral("\" xmlns=\"") + kNs + QStringLiteral("\">") + content +
           QStringLiteral("</") + name + QLatin1Char('>');
}

// Most answers open with this pair, but its place varies: the voiding answer has it inside
// infInut, the event answer after idLote.
const QString kHead = QStringLiteral("<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>");

// The same message cut in its middle, and with its root left empty.
QStringList Unreadable(const QString& whole) {
    // The message must begin with its root tag: an XML declaration or a space in front would give
    // no match, and the second text would come out as a bare closing tag without a name.
    static const QRegularExpression root(QStringLiteral("^<([A-Za-z]+)[^>]*>"));
    const QRegularExpressionMatch start = root.match(whole);
    // The first text ends with elements still open, so it is not well-formed. The second is
    // well-formed, for example a retConsStatServ with its attributes and nothing inside, and so
    // has no cStat to read.
    return {whole.left(whole.size() / 2),
            start.captured(0) + QStringLiteral("</") + start.captured(1) + QLatin1Char('>')};
}

// Base64 of a gzip stream of `size` bytes of the letter "a", made the way a
// bomb is: one block of a mebibyte compressed once (each block stands
// alone after a full flush) and repeated, the trailer computed apart.
QString GzipOfLetters(qint64 size) {
    const qsizetype chunk = 1 << 20;
    // This one block is the source of all input: the repeated blocks and the tail are both taken
    // from its start.
    const QByteArray letters(chunk, 'a');
    z_stream stream{};
    // Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer instead of its own format.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // The calls share one stream, so their order is the order of the bytes in the file. Each
    // returns just the bytes it produced, which lets the caller repeat or trim a piece.
    const auto compress = [&](qsizetype length, int flush) {
        QByteArray out;
        char buffer[65536];
        // The cast only satisfies the type of next_in; deflate reads its input and does not write
        // to it.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(letters.constData()));
        stream.avail_in = uInt(length);
        // A full output buffer may mean that more is pending, so deflate is called again with the
        // same flush until it leaves room over.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
        return out;
    };
    // For 1 << 30 bytes this gives 1024 blocks and a tail of 0; for 1000 bytes, no block and a
    // tail of 1000.
    const qint64 blocks = size / chunk;
    const qsizetype tail = qsizetype(size % chunk);
    // Drawn off first so that the block made next holds no header; otherwise every repetition
    // would carry one into the middle of the data.
    QByteArray gzip = compress(0, Z_FULL_FLUSH); // the header
    // The full flush before it cleared the dictionary and the one after it ends on a byte
    // boundary. The block therefore refers to nothing earlier, and its copies can be laid end to
    // end.
    const QByteArray block = compress(chunk, Z_FULL_FLUSH);
    for (qint64 i = 0; i < blocks; ++i)
        gzip += block;
    gzip += compress(tail, Z_FULL_FLUSH);
    // The stream counted the block once, however often it was repeated, so its own checksum and
    // length are wrong here. The last 8 bytes, which hold them, are cut off, and the end mark of
    // the compressed data stays.
    gzip += compress(0, Z_FINISH).chopped(8);
    deflateEnd(&stream);

    const auto* bytes = reinterpret_cast<const Bytef*>(letters.constData());
    // The checksum of one block is computed once and combined as often as the block repeats, so a
    // gibibyte of letters is never run through crc32.
    const uLong blockCrc = crc32(0, bytes, uInt(chunk));
    uLong crc = crc32(0, nullptr, 0);
    for (qint64 i = 0; i < blocks; ++i)
        crc = crc32_combine(crc, blockCrc, chunk);
    // With a tail of 0 this leaves the checksum as it was.
    crc = crc32_combine(crc, crc32(0, bytes, uInt(tail)), tail);
    // The gzip trailer is the CRC-32 and then the length modulo 2^32, both lowest byte first: a
    // size of 1000, 0x3E8, is written E8 03 00 00.
    for (quint32 word : {quint32(crc), quint32(size)})
        for (int shift = 0; shift < 32; shift += 8)
            gzip += char((word >> shift) & 0xFF);
    return QString::fromLatin1(gzip.toBase64());
}

class HostileAnswers : public AuthorityTest {
protected:
    // Counts what was recorded since the test began, so a caller interested in one run has to
    // compare with the count taken before it.
    int Requests(const QString& path) const {
        int count = 0;
        for (const auto& request : authority.Requests())
            count += request.Path == path.toUtf8() ? 1 : 0;
        return count;
    }
};

// Runs seven services with two unreadable answers each. Every run must fail with the message
// naming its service, after exactly one request.
TEST_F(HostileAnswers, ACutOrEmptyAnswerIsUnreadableForEveryService) {
    // The batch cases send an NFC-e and the voiding case names model 65, so the component is set
    // to that model for the whole table.
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFCe);
    // The whole answer is a sound one, from which the two unreadable texts are made; the title is
    // the service name expected in the failure message.
    struct Case {
        QString path;
        QString title;
        QString whole;
        std::function<void()> run;
    };
    // Each case runs twice, so the list is emptied first; otherwise the second run would send two
    // events.
    const auto addEvent = [this] {
        component->EventoNFe.Evento.Clear();
        TInfEvento& event = component->EventoNFe.Evento.AppendItem().InfEvento;
        event.chNFe = kKey;
        event.CNPJ = kCnpj;
        event.dhEvento = QDateTime(QDate(2024, 1, 15), QTime(10, 5, 0));
        event.tpEvento = TqvTpEvento::teCancelamento;
        event.detEvento.nProt = QStringLiteral("135240000000001");
        event.detEvento.xJust = QStringLiteral("Cancelamento por erro de digitacao");
    };
    // Cleared for the same reason as the events: the second run must again send a batch of one
    // note.
    const auto sendNote = [this](bool synchronous) {
        component->NotasFiscais.Clear();
        AddKeyNFCe(*component);
        component->SendBatch(1, false, synchronous, false);
    };
    // Each row pairs a path with a call that ends up asking that path. The rows keep references to
    // the lambdas above, so they must not outlive this test body.
    const std::vector<Case> cases = {
        {QStringLiteral("/status"), QStringLiteral("Consulta Status Serviço"),
         StatusAnswer(107, QStringLiteral("Servico em Operacao")),
         [this] { Services().StatusService.Execute(); }},
        {QStringLiteral("/distribuicao"), QStringLiteral("Distribuição de DFe"),
         Root(QStringLiteral("retDistDFeInt"), QStringLiteral("1.01"),
              kHead + QStringLiteral("<cStat>137</cStat><xMotivo>Nenhum documento localizado"
                                     "</xMotivo><dhResp>2024-01-15T10:00:00-03:00</dhResp>"
                                     "<ultNSU>000000000000000</ultNSU><maxNSU>000000000000000"
                                     "</maxNSU>")),
         [this] {
             // The starting point is set again on each run, so the second does not depend on what
             // the first left in the service.
             TDistribuicaoDFe& distribution = Services().DistributionService;
             distribution.CNPJCPF = kCnpj;
             distribution.ultNSU = QStringLiteral("0");
             distribution.Execute();
         }},
        {QStringLiteral("/consulta"), QStringLiteral("Consulta Protocolo"),
         Root(QStringLiteral("retConsSitNFe"), QStringLiteral("4.00"),
              kHead +
                  QStringLiteral("<cStat>217</cStat><xMotivo>Rejeição: NF-e não consta na "
                                 "base de dados da SEFAZ</xMotivo><cUF>35</cUF><dhRecbto>"
                                 "2024-01-15T10:00:00-03:00</dhRecbto><chNFe>") +
                  kKey + QStringLiteral("</chNFe>")),
         [this] { component->QueryNoteStatus(kKey, false); }},
        {QStringLiteral("/inutilizacao"), QStringLiteral("Inutilização"),
         Root(QStringLiteral("retInutNFe"), QStringLiteral("4.00"),
              QStringLiteral("<infInut>") + kHead +
                  QStringLiteral("<cStat>102</cStat><xMotivo>Inutilização de número homologado"
                                 "</xMotivo><cUF>35</cUF><ano>19</ano><CNPJ>11222333000181"
                                 "</CNPJ><mod>65</mod><serie>1</serie><nNFIni>10</nNFIni>"
                                 "<nNFFin>15</nNFFin><dhRecbto>2024-01-15T10:00:00-03:00"
                                 "</dhRecbto><nProt>135240000000099</nProt></infInut>")),
         [this] {
             // Year 19, model 65, series 1 and numbers 10 to 15 are the values of the answer
             // above, so that nothing but its damage can make the call fail.
             Services().VoidNumberRange(kCnpj, QStringLiteral("Numeracao pulada por erro"), 19, 65,
                                        1, 10, 15);
         }},
        {QStringLiteral("/evento"), QStringLiteral("Recepção de Evento"),
         Root(QStringLiteral("retEnvEvento"), QStringLiteral("1.00"),
              QStringLiteral("<idLote>1</idLote>") + kHead +
                  QStringLiteral("<cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote de Evento "
                                 "Processado</xMotivo>")),
         [&] {
             addEvent();
             component->SendEvents(1);
         }},
        {QStringLiteral("/autorizacao"), QStringLiteral("Autorização de Lote"),
         Root(QStringLiteral("retEnviNFe"), QStringLiteral("4.00"),
              kHead +
                  QStringLiteral("<cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
                                 "<cUF>35</cUF><dhRecbto>2024-01-15T10:00:05-03:00"
                                 "</dhRecbto>") +
                  Protocol(kKey, 100, QStringLiteral("Autorizado o uso da NF-e"),
                           QStringLiteral("x"))),
         [&] { sendNote(true); }},
        {QStringLiteral("/retautorizacao"), QStringLiteral("Consulta Recibo de Lote"),
         ReceiptAnswer(105, QStringLiteral("Lote em processamento")),
         [&] {
             // The receipt is asked for only once a batch has been received, so each run first
             // scripts a sound batch answer; the unreadable one waits on the other path.
             authority.AnswerOnce(QStringLiteral("/autorizacao"), Answer(BatchReceipt()));
             sendNote(false);
         }},
    };
    for (const Case& c : cases) {
        for (const QString& answer : Unreadable(c.whole)) {
            SCOPED_TRACE((c.path + QLatin1Char(' ') + answer).toStdString());
            authority.AnswerOnce(c.path, Answer(answer));
            // Taken after the answer is scripted and before the service runs, because requests of
            // the earlier run are still in the record.
            const int asked = Requests(c.path);
            const QString message = FailureMessage(c.run);
            EXPECT_TRUE(message.contains(QStringLiteral("Resposta do webservice ilegível (") +
                                         c.title + QStringLiteral("): veio vazia ou incompleta.")))
                << message.toStdString();
            // One request and no more: an unreadable answer does not make the service ask again.
            EXPECT_EQ(Requests(c.path), asked + 1);
        }
    }
}

TEST_F(HostileAnswers, ADocumentThatWouldInflateToAGibibyteIsRefused) {
    // 1.4 MB of Base64 that would inflate to 1 GiB.
    const QString bomb = GzipOfLetters(qint64(1) << 30);
    const QString answer =
        Root(QStringLiteral("retDistDFeInt"), QStringLiteral("1.01"),
             kHead +
                 QStringLiteral("<cStat>138</cStat><xMotivo>Documento localizado</xMotivo>"
                                "<ultNSU>000000000000101</ultNSU><maxNSU>000000000000101"
                                "</maxNSU><loteDistDFeInt><docZip NSU=\"000000000000101\" "
                                "schema=\"resNFe_v1.01.xsd\">") +
                 bomb + QStringLiteral("</docZip></loteDistDFeInt>"));
    // Apart from its one document the answer is sound, so the refusal can only come from inflating
    // it.
    authority.Answer(QStringLiteral("/distribuicao"), Answer(answer));
    TDistribuicaoDFe& distribution = Services().DistributionService;
    distribution.CNPJCPF = kCnpj;
    distribution.ultNSU = QStringLiteral("0");
    const QString message = FailureMessage([&] { distribution.Execute(); });
    // The message is cut to 300 characters in the test's output, in case it ever carries the
    // document itself.
    EXPECT_TRUE(message.contains(QStringLiteral("Documento compactado excede o tamanho máximo")))
        << message.left(300).toStdString();
}

TEST_F(HostileAnswers, DocumentsThatTogetherInflatePastTheAnswersBoundAreRefused) {
    // A small note summary, then 50 documents of just under 10 MB each
    // (0.7 MB on the wire): the answer as a whole is refused after 50 MB,
    // before anything of it is saved.
    const QString summary = QStringLiteral("<resNFe versao=\"1.01\" xmlns=\"") + kNs +
                            QStringLiteral("\"><chNFe>") + kKey +
                            QStringLiteral("</chNFe><CNPJ>99888777000100</CNPJ><xNome>LABORATORIO"
                                           "</xNome><dhEmi>2024-01-10T10:00:00-03:00</dhEmi>"
                                           "<cSitNFe>1</cSitNFe></resNFe>");
    QString zips = QStringLiteral("<docZip NSU=\"000000000000001\" schema=\"resNFe_v1.01.xsd\">") +
                   QString::fromLatin1(GzipText(summary).toBase64()) + QStringLiteral("</docZip>");
    // Staying 1024 bytes below the bound of one document leaves only the bound of the whole answer
    // to refuse it. By the limits of 10 and 50 MB, five of them still fit and the sixth does not.
    // It is compressed once and used for all 50.
    const QString large = GzipOfLetters(kMaxDocZipBytes - 1024);
    // The number is padded with zeros to 15 digits, 2 becoming 000000000000002. From 2 to 51 makes
    // 50 documents, and the last one agrees with the ultNSU of the answer.
    for (int nsu = 2; nsu <= 51; ++nsu)
        zips += QStringLiteral("<docZip NSU=\"%1\" schema=\"resNFe_v1.01.xsd\">")
                    .arg(nsu, 15, 10, QLatin1Char('0')) +
                large + QStringLiteral("</docZip>");
    authority.Answer(QStringLiteral("/distribuicao"),
                     Answer(Root(QStringLiteral("retDistDFeInt"), QStringLiteral("1.01"),
                                 kHead +
                                     QStringLiteral("<cStat>138</cStat><xMotivo>Documento "
                                                    "localizado</xMotivo><ultNSU>"
                                                    "000000000000051</ultNSU><maxNSU>"
                                                    "000000000000051</maxNSU><loteDistDFeInt>") +
                                     zips + QStringLiteral("</loteDistDFeInt>"))));
    TDistribuicaoDFe& distribution = Services().DistributionService;
    distribution.CNPJCPF = kCnpj;
    distribution.ultNSU = QStringLiteral("0");
    const QString message = FailureMessage([&] { distribution.Execute(); });
    EXPECT_TRUE(message.contains(QStringLiteral(
        "Os documentos compactados da resposta excedem o tamanho máximo (50 MB no total)")))
        << message.left(300).toStdString();
    // Both the service's list and the disk are looked at: a file written before the refusal would
    // show in the folder even if the list stayed empty.
    EXPECT_TRUE(distribution.DocumentFileNames.isEmpty());
    QDirIterator saved(dir.path(), {QStringLiteral("*resNFe*")}, QDir::Files,
                       QDirIterator::Subdirectories);
    // The streamed part is evaluated only when the check fails, so next() is not called on an
    // iterator that has nothing left.
    EXPECT_FALSE(saved.hasNext()) << saved.next().toStdString();
}

TEST(DocZip, InflatesUpToTheBoundsAndNoFurther) {
    // Gives the refusal's text, or "no error" when the document was accepted, so that a missing
    // refusal shows as a plain difference between two strings.
    const auto refusal = [](const QString& content, qsizetype& answerBytesLeft) {
        try {
            DecodeDocZip(content, answerBytesLeft);
            return QStringLiteral("no error");
        } catch (const qv::AppError& e) {
            return e.message();
        }
    };
    // The count of bytes left goes in by reference, and each decoded document takes its inflated
    // size off it; a caller passes the same variable for all documents of one answer.
    qsizetype left = kMaxDistributionBytes;
    EXPECT_EQ(DecodeDocZip(GzipOfLetters(kMaxDocZipBytes), left).size(), kMaxDocZipBytes);
    EXPECT_EQ(left, kMaxDistributionBytes - kMaxDocZipBytes);
    // Enough of the answer's allowance is left here, so it is the bound of a single document that
    // refuses the extra byte.
    EXPECT_EQ(refusal(GzipOfLetters(kMaxDocZipBytes + 1), left),
              QStringLiteral("Documento compactado excede o tamanho máximo (10 MB)"));

    // What the answer's earlier documents took is counted: the last byte of
    // the answer's bound is taken, one more refused.
    left = 1000;
    EXPECT_EQ(DecodeDocZip(GzipOfLetters(1000), left).size(), 1000);
    EXPECT_EQ(left, 0);
    // One byte is far below the bound of a document, but nothing is left for the answer, hence the
    // other message.
    EXPECT_EQ(
        refusal(GzipOfLetters(1), left),
        QStringLiteral(
            "Os documentos compactados da resposta excedem o tamanho máximo (50 MB no total)"));
}

} // namespace
