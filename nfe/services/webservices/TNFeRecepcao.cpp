/*
 * Sends a batch of signed notes and reads what comes back. DefinirDadosMsg joins the notes into
 * one enviNFe message, compressed on request, and TratarResposta reads the answer in one of two
 * forms. ReadsAsynchronously makes that choice for both the reading and the result text, so that
 * the two use the same answer object: BatchAnswer with a receipt, or SyncAnswer with a protocol
 * that goes straight into the matching note.
 */
#include "nfe/services/webservices/TNFeRecepcao.h"

#include "nfe/model/DocumentChecks.h"
#include "nfe/services/component/TQvIntegrador.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/config/TConfiguracoesNFe.h"
#include "platform/locale/NumberFormat.h"

#include <zlib.h>

namespace qv::nfe {

// Compresses in a single call: deflateBound gives an upper limit for the output, so one deflate
// with Z_FINISH has room for everything, and total_out then cuts the buffer to the bytes really
// written.
QByteArray GzipText(const QString& text) {
    const QByteArray input = text.toUtf8();
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer in place
    // of its own.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray output(int(deflateBound(&stream, uLong(input.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = uInt(output.size());
    deflate(&stream, Z_FINISH);
    output.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return output;
}

TNFeRecepcao::TNFeRecepcao(TQvNFe& component, TNotasFiscais& notes)
    : TNFeBatchService(component, notes) {
    TNFeRecepcao::Reset();
}

// Synchronous, Compressed and the batch number are the caller's choices and survive a reset; only
// the results of the last send are cleared. Both answer objects are created here, so they exist
// from construction on.
void TNFeRecepcao::Reset() {
    TNFeBatchService::Reset();
    ServiceStatus = stRecepcao;
    Layout = TLayoutNFe::layNfeRecepcao;
    RequestFileTag = QStringLiteral("env-lot");
    ResponseFileTag = QStringLiteral("rec");
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    receiptNumber_.clear();
    nProt.clear();
    tMed = 0;
    cStat = 0;
    dhRecbto = QDateTime();
    tpAmb = NFeSettings.WebServices().Ambiente;
    cUF = NFeSettings.WebServices().UFCodigo();
    SyncAnswer = std::make_unique<TRetConsSitNFe>();
    BatchAnswer = std::make_unique<TretEnvNFe>();
}

void TNFeRecepcao::DefinirServicoEAction() {
    DefineBatchServiceAndAction(QStringLiteral("NfeRecepcao2"), QStringLiteral("NfeAutorizacao"),
                                QStringLiteral("NFeAutorizacao4"),
                                QStringLiteral("nfeAutorizacaoLote"));
    // The suffix is appended to the action that the call above left, so this has to come second.
    // Layouts below 4.00 take LoteZip, later ones ZIP, and the body element changes its name along
    // with the action.
    if (Compressed) {
        SoapAction +=
            LayoutVersion < TqvVersaoDF::ve400 ? QStringLiteral("LoteZip") : QStringLiteral("ZIP");
        BodyTag = QStringLiteral("nfeDadosMsgZip");
    } else {
        BodyTag = QStringLiteral("nfeDadosMsg");
    }
}

void TNFeRecepcao::DefinirDadosMsg() {
    // Stays empty for an NF-e batch under a layout below 3.10 unless Layout is layNfeAutorizacao;
    // the message then has no indSinc element at all.
    QString synchronous;
    if (Layout == TLayoutNFe::layNfeAutorizacao ||
        NFeSettings.Geral().ModeloDF() == TqvModeloDF::moNFCe ||
        LayoutVersion >= TqvVersaoDF::ve310)
        synchronous = QStringLiteral("<indSinc>") +
                      (Synchronous ? QStringLiteral("1") : QStringLiteral("0")) +
                      QStringLiteral("</indSinc>");
    QString notes;
    for (int i = 0; i < NotasFiscais.Count(); ++i) {
        const QString xml = NotasFiscais.NoteAt(i).GetSignedXml();
        // Cuts out just the NFe element, which drops an XML declaration or an outer element around
        // it, as neither may be repeated inside the batch. The 6 is the length of the closing tag:
        // with start 38 and end 5000, 4968 characters are taken. A text without both tags adds
        // nothing.
        const qsizetype start = xml.indexOf(QLatin1String("<NFe"));
        const qsizetype end = start < 0 ? -1 : xml.indexOf(QLatin1String("</NFe>"), start);
        if (end >= 0)
            notes += xml.mid(start, end + 6 - start);
    }
    DadosMsg = QStringLiteral("<enviNFe xmlns=\"") + NFe().DocumentNamespace() +
               QStringLiteral("\" versao=\"") + VersaoDados + QStringLiteral("\"><idLote>") +
               batchNumber_ + QStringLiteral("</idLote>") + synchronous + notes +
               QStringLiteral("</enviNFe>");
    if (Compressed)
        DadosMsg = QString::fromLatin1(GzipText(DadosMsg).toBase64());
    // Checked after compression, so the limit applies to the text that is sent and not to the
    // notes' own size. 512000 characters still pass.
    if (DadosMsg.size() > 500 * 1024)
        RaiseFailure(
            QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: ") +
            QString::number(DadosMsg.size() / 1024) + QStringLiteral(" Kbytes"));
    // Forgets the receipt of an earlier send; otherwise FilePrefix would name a synchronous send
    // after that old receipt.
    receiptNumber_.clear();
}

void TNFeRecepcao::PrepareIntegrator() {
    TNFeBatchService::PrepareIntegrator();
    if (!HasIntegrator())
        return;
    TQvIntegrador& integrador = *NFe().Integrador();
    // The integrator parameters describe the first note only. The total travels as decimal text
    // rounded to two places.
    if (NotasFiscais.Count() > 0) {
        const NotaFiscal& first = NotasFiscais.NoteAt(0);
        integrador.SetParameter(QStringLiteral("versaoDados"),
                                QString::number(first.Document.infNFe.GetVersao(), 'f', 2));
        integrador.SetParameter(QStringLiteral("NumeroNFCe"), first.KeyDigits());
        integrador.SetParameter(
            QStringLiteral("DataHoraNFCeGerado"),
            first.Document.ide.dhEmi.toString(QStringLiteral("yyyyMMddHHmmss")));
        integrador.SetParameter(
            QStringLiteral("ValorNFCe"),
            qv::RoundDecimalText(first.Document.total.ICMSTot.vNF.ToDecimalText(), 2));
    }
    SetIntegratorMethod(QStringLiteral("NfeAutorizacaoLote12"));
}

// An NF-e batch under a layout below 3.10 is read as asynchronous even when Synchronous is set, so
// the flag alone does not tell which answer object was filled.
bool TNFeRecepcao::ReadsAsynchronously() const {
    return !Synchronous || (NFeSettings.Geral().ModeloDF() == TqvModeloDF::moNFe &&
                            LayoutVersion < TqvVersaoDF::ve310);
}

bool TNFeRecepcao::TratarResposta() {
    ReadAnswer({QStringLiteral("nfeAutorizacaoLoteResult"), QStringLiteral("nfeAutorizacaoResult"),
                QStringLiteral("nfeAutorizacaoLoteZipResult"), QStringLiteral("nfeResultMsg"),
                QStringLiteral("nfeResultMsgZip"), QStringLiteral("nfeRecepcaoLote2Result")});

    if (ReadsAsynchronously()) {
        BatchAnswer->Leitor.Arquivo = AnswerXml;
        ReadWhole(*BatchAnswer);
        versao = BatchAnswer->versao;
        tpAmb = BatchAnswer->tpAmb;
        verAplic = BatchAnswer->verAplic;
        cStat = BatchAnswer->cStat;
        xMotivo = BatchAnswer->xMotivo;
        cUF = BatchAnswer->cUF;
        dhRecbto = BatchAnswer->infRec.dhRecbto;
        tMed = BatchAnswer->infRec.tMed;
        receiptNumber_ = BatchAnswer->infRec.nRec;
        Msg = xMotivo;
        // 103 means that the batch was accepted for processing, not that any note was authorised;
        // the result has to be fetched with the receipt number.
        return cStat == 103;
    }

    // The synchronous answer is read by the class made for the protocol query, so the root element
    // is renamed to the one used there. Every occurrence is replaced, which covers the opening and
    // closing tags, in whatever letter case they come.
    QString text = AnswerXml;
    if (text.contains(QLatin1String("retEnviNFe"), Qt::CaseInsensitive))
        text.replace(QLatin1String("retEnviNFe"), QLatin1String("retConsSitNFe"),
                     Qt::CaseInsensitive);
    else if (text.contains(QLatin1String("retConsReciNFe"), Qt::CaseInsensitive))
        text.replace(QLatin1String("retConsReciNFe"), QLatin1String("retConsSitNFe"),
                     Qt::CaseInsensitive);
    SyncAnswer->Leitor.Arquivo = text;
    ReadWhole(*SyncAnswer);
    const TRetConsSitNFe& answer = *SyncAnswer;
    versao = answer.versao;
    tpAmb = answer.tpAmb;
    verAplic = answer.verAplic;
    cUF = answer.cUF;
    receiptNumber_ = answer.nRec;
    // The note's own status takes precedence over the batch's: a batch status of 104 with a
    // protocol status of 100 leaves cStat at 100. When there is no protocol, the batch's status
    // and reason remain, which explain a rejection of the whole batch.
    cStat = answer.protNFe.cStat > 0 ? answer.protNFe.cStat : answer.cStat;
    xMotivo = !answer.protNFe.xMotivo.isEmpty() ? answer.protNFe.xMotivo : answer.xMotivo;
    Msg = xMotivo;
    // Tests answer.cStat and not the field, which may hold the note's status by now. Both levels
    // must agree: the batch processed, and the note's status one that counts as processed.
    if (!(answer.cStat == 104 && TQvNFe::IsProcessedStatus(answer.protNFe.cStat)))
        return false;
    nProt = answer.protNFe.nProt;
    NotaFiscal* note = NoteWithKey(answer.protNFe.chNFe);
    // The send itself succeeded, so a key that matches no note in the collection still returns
    // true; there is just nothing to update.
    if (!note)
        return true;
    Protocol protocol;
    protocol.tpAmb = answer.tpAmb;
    protocol.verAplic = answer.verAplic;
    protocol.chNFe = answer.protNFe.chNFe;
    protocol.dhRecbto = answer.protNFe.dhRecbto;
    protocol.nProt = answer.protNFe.nProt;
    protocol.digVal = answer.protNFe.digVal;
    protocol.cStat = answer.protNFe.cStat;
    protocol.xMotivo = answer.protNFe.xMotivo;
    protocol.cMsg = answer.protNFe.cMsg;
    protocol.xMsg = answer.protNFe.xMsg;
    protocol.Xml = answer.XmlProtNFe;
    // May throw on a digest mismatch; the fields of this object already hold the answer by then,
    // but the note is unchanged.
    ApplyProtocol(*note, protocol);
    return true;
}

// Besides the prefix, this picks ResponseFileTag for synchronous sends, so calling it changes
// state. With a receipt the answer is tagged pro-rec, without one pro-lot.
QString TNFeRecepcao::FilePrefix() {
    if (!Synchronous)
        return BatchNumber();
    if (!ReceiptNumber().isEmpty()) {
        ResponseFileTag = QStringLiteral("pro-rec");
        return ReceiptNumber();
    }
    ResponseFileTag = QStringLiteral("pro-lot");
    return BatchNumber();
}

QString TNFeRecepcao::ResultText() {
    if (ReadsAsynchronously())
        return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\n"
                              "Status Código: %4 \r\nStatus Descrição: %5 \r\nUF: %6 \r\n"
                              "Recibo: %7 \r\nRecebimento: %8 \r\nTempo Médio: %9 \r\n")
            .arg(BatchAnswer->versao, TpAmbToText(BatchAnswer->tpAmb), BatchAnswer->verAplic,
                 QString::number(BatchAnswer->cStat), BatchAnswer->xMotivo,
                 UFCodeToUF(BatchAnswer->cUF), BatchAnswer->infRec.nRec,
                 DateTimeText(BatchAnswer->infRec.dhRecbto),
                 QString::number(BatchAnswer->infRec.tMed));
    const TRetConsSitNFe& answer = *SyncAnswer;
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\n"
                          "Status Código: %4 \r\nStatus Descrição: %5 \r\nUF: %6 \r\n"
                          "dhRecbto: %7 \r\nchNFe: %8 \r\n")
        .arg(answer.versao, TpAmbToText(answer.tpAmb), answer.verAplic,
             QString::number(answer.protNFe.cStat), answer.protNFe.xMotivo, UFCodeToUF(answer.cUF),
             DateTimeText(answer.dhRecbto, false), answer.chNFe);
}

} // namespace qv::nfe
