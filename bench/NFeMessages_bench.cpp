// Reading the authority's answers that carry lists: a receipt answer with
// signed protocols and a distribution answer with compressed documents of
// about 5 KB each, at 10 and 50 items, to show the time grows linearly with
// the items.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "nfe/services/messages/TRetConsReciDFe.h"
#include "nfe/services/messages/TRetDistDFeInt.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

using namespace qv::nfe;

namespace {

// The attribute has no space on either side, so each literal joined in front of it must end with
// one. Both answers and the note packed in each docZip carry it on their root element.
const QString kNamespace = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

// Gives 44 digits: 25 fixed ones, then n padded to nine places and again to ten, so Key(7) ends in
// 000000007 followed by 0000000007. The last digit is simply that of n, not a computed check
// digit.
QString Key(int n) {
    return QStringLiteral("3524011122233300018155001%1%2")
        .arg(n, 9, 10, QLatin1Char('0'))
        .arg(n, 10, 10, QLatin1Char('0'));
}

QString Protocol(int n) {
    const QString id = QStringLiteral("ID1352400%1").arg(n, 8, 10, QLatin1Char('0'));
    // The id fills both the Id of infProt and the Reference URI, so the signature block points at
    // its own protocol. For n = 7, nProt is 1352400 followed by 00000007, the same 15 digits as in
    // the id. The signature value is 344 letters of filler.
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"%1\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP_NFE_PL009_V4</verAplic><chNFe>%2</chNFe><dhRecbto>"
                          "2024-01-15T10:20:30-03:00</dhRecbto><nProt>1352400%3</nProt><digVal>"
                          "yY5vWmXqJ6Gq0hL1y3tV2mQ0k7s=</digVal><cStat>100</cStat><xMotivo>"
                          "Autorizado o uso da NF-e</xMotivo></infProt><Signature xmlns=\"http://"
                          "www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#%1\">"
                          "<DigestValue>q1Jd0Vq8ZqxJ2Xp6cQh2yV1m0Ks=</DigestValue></Reference>"
                          "</SignedInfo><SignatureValue>%4</SignatureValue></Signature></protNFe>")
        .arg(id, Key(n), QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')),
             QString(344, QLatin1Char('A')));
}

QString ReceiptAnswer(int items) {
    QString text = QStringLiteral("<retConsReciNFe versao=\"4.00\" ") + kNamespace +
                   QStringLiteral("><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><nRec>"
                                  "351000012345678</nRec><cStat>104</cStat><xMotivo>Lote "
                                  "processado</xMotivo><cUF>35</cUF>");
    for (int i = 1; i <= items; ++i)
        text += Protocol(i);
    return text + QStringLiteral("</retConsReciNFe>");
}

// A processed note whose additional text does not compress: its docZip
// content is about 5 KB of Base64.
QString CompressedNote(int n) {
    // The start depends on n alone, so each note gets its own filler and every run builds the same
    // text.
    quint32 seed = quint32(n) * 2654435761u;
    QString filler;
    for (int i = 0; i < 5000; ++i) {
        // The unsigned product wraps modulo 2^32, which the language defines, so the sequence is
        // the same on every platform.
        seed = seed * 1664525u + 1013904223u;
        // The upper 16 bits are used because the low bits of such a generator repeat after short
        // cycles. The remainder stays within 0 to 61, the indexes of the 62 characters: 65535
        // gives 1, the letter B.
        filler += QLatin1Char(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"[(seed >> 16) % 62]);
    }
    const QString note =
        QStringLiteral("<nfeProc versao=\"4.00\" ") + kNamespace +
        QStringLiteral("><NFe><infNFe Id=\"NFe%1\" versao=\"4.00\"><ide><dhEmi>2024-01-15T10:20:30"
                       "-03:00</dhEmi><tpNF>1</tpNF></ide><emit><CNPJ>11222333000181</CNPJ><xNome>"
                       "OTICA QUORVIN LTDA</xNome><IE>110042490114</IE></emit><total><ICMSTot>"
                       "<vNF>1250.90</vNF></ICMSTot></total><infAdic><infCpl>%2</infCpl></infAdic>"
                       "</infNFe></NFe><protNFe versao=\"4.00\"><infProt><nProt>135240000000001"
                       "</nProt><cStat>100</cStat></infProt></protNFe></nfeProc>")
            .arg(Key(n), filler);
    // qCompress puts a four-byte length before the zlib stream, and mid(4) drops it. The 5000
    // random characters hold just under 6 bits each, about 3.7 KB, which Base64 widens by a third
    // to about 5 KB.
    return QString::fromLatin1(qCompress(note.toUtf8()).mid(4).toBase64());
}

QString DistributionAnswer(int items) {
    QString text = QStringLiteral("<retDistDFeInt versao=\"1.01\" ") + kNamespace +
                   QStringLiteral("><tpAmb>2</tpAmb><verAplic>1.4.0</verAplic><cStat>138</cStat>"
                                  "<xMotivo>Documento localizado</xMotivo><dhResp>2024-01-15T10:"
                                  "20:30-03:00</dhResp><ultNSU>000000000000050</ultNSU><maxNSU>"
                                  "000000000000050</maxNSU><loteDistDFeInt>");
    // The NSU runs from 1 in 15 digits, so item 50 carries the same number as the fixed ultNSU and
    // maxNSU above. The document goes in with the last arg call, after which its text is not
    // searched for markers.
    for (int i = 1; i <= items; ++i)
        text += QStringLiteral("<docZip NSU=\"%1\" schema=\"procNFe_v4.00.xsd\">%2</docZip>")
                    .arg(i, 15, 10, QLatin1Char('0'))
                    .arg(CompressedNote(i));
    return text + QStringLiteral("</loteDistDFeInt></retDistDFeInt>");
}

} // namespace

static void BM_ReadReceiptAnswer(benchmark::State& state) {
    const int items = int(state.range(0));
    // Built once before the loop, so the cost of making the text stays out of the measured time.
    const QString text = ReceiptAnswer(items);
    for (auto _ : state) {
        // A new object for each pass keeps the count below from including protocols of an earlier
        // pass.
        TRetConsReciDFe answer(QStringLiteral("NFe"));
        answer.Leitor.Arquivo = text;
        if (!answer.ReadXml() || answer.ProtDFe.Count() != items)
            qv::bench::fail("protocols lost");
        benchmark::DoNotOptimize(answer.ProtDFe.Count());
    }
    // Complexity(oN) fits the times of both sizes against this number; without it there is nothing
    // to fit.
    state.SetComplexityN(items);
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_ReadReceiptAnswer)
    ->Arg(qv::bench::sized(10, 2))
    ->Arg(qv::bench::sized(50, 5))
    ->MinTime(qv::bench::sized(0.5, 0.01))
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

static void BM_ReadDistributionAnswer(benchmark::State& state) {
    const int items = int(state.range(0));
    const QString text = DistributionAnswer(items);
    for (auto _ : state) {
        TRetDistDFeInt answer(QStringLiteral("NFe"));
        answer.Leitor.Arquivo = text;
        // vNF is written only inside the compressed note, so a value other than zero in the last
        // item shows that its docZip was unpacked and read, not just counted. The index needs at
        // least one item.
        if (!answer.ReadXml() || answer.docZip.Count() != items ||
            answer.docZip.ItemAt(items - 1).resDFe.vNF.IsZero())
            qv::bench::fail("documents lost");
        benchmark::DoNotOptimize(answer.docZip.Count());
    }
    state.SetComplexityN(items);
    state.counters["bytes"] = double(text.size());
    // Builds note 1 again, outside the timed loop, to report the Base64 length of one document
    // beside that of the whole answer.
    state.counters["docZip_bytes"] = double(CompressedNote(1).size());
}
BENCHMARK(BM_ReadDistributionAnswer)
    ->Arg(qv::bench::sized(10, 2))
    ->Arg(qv::bench::sized(50, 5))
    ->MinTime(qv::bench::sized(0.5, 0.01))
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    return qv::bench::runBenchmarks(argc, argv);
}
