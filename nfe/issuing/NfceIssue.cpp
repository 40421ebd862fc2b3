#include "nfe/issuing/NfceIssue.h"
#include "data/ShopParameters.h"
#include "nfe/issuing/NfceBuild.h"
#include "nfe/model/EQvDFeException.h"
#include "nfe/services/component/NotaFiscal.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/webservices/TWebServices.h"
#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"

namespace qv::nfe {

QString NfceIssue::printNotes(TQvNFe& component) {
    if (!component.DANFE())
        return QString();
    try {
        component.NotasFiscais.PrintAllNotes();
        component.NotasFiscais.PrintAllNotesToPdf();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

IssueResult NfceIssue::send(TQvNFe& component, bool synchronous) {
    const NotaFiscal& note = component.NotasFiscais.NoteAt(0);
    const TNFeRecepcao& batch = component.WebServices().BatchService;
    try {
        component.SendBatch(1, false, synchronous, false);
    } catch (const EQvDFeException&) {
        // A refusal the authority answered is told as its status below;
        // anything else stops the command as it is.
        if (note.Document.procNFe.cStat == 0 && batch.cStat == 0)
            throw;
    }
    IssueResult result;
    const TProcNFe& proc = note.Document.procNFe;
    result.key = note.KeyDigits();
    result.protocol = proc.nProt;
    result.receipt = batch.ReceiptNumber();
    if (proc.nProt.isEmpty()) {
        const int cStat = proc.cStat != 0 ? proc.cStat : batch.cStat;
        const QString xMotivo = proc.cStat != 0 ? proc.xMotivo : batch.xMotivo;
        result.message = QString::number(cStat) + QStringLiteral(" - ") + xMotivo;
        return result;
    }
    result.authorised = true;
    return result;
}

IssueResult NfceIssue::btMontarClick(Connection& connection, TQvNFe& component,
                                     const IssuingFields& fields, const BuildOptions& options) {
    // Without the shop's CSC the note's QR code could never be verified.
    component.CheckNfceToken();
    const int number = NoteParts::integerOf(fields.edNota);
    component.NotasFiscais.Clear();
    TConfiguracoesNFe& settings = component.Configuracoes();
    settings.Geral().SetModeloDF(TqvModeloDF::moNFCe);
    settings.Geral().FormaEmissao = TqvTipoEmissao::teNormal;
    NfceBuild::BuildNfce(connection, component, fields, options);

    IssueResult result = send(component, true);
    if (!result.authorised)
        return result;
    const TProcNFe& proc = component.NotasFiscais.NoteAt(0).Document.procNFe;
    result.dados = {QString(),
                    QStringLiteral("Envio NFe"),
                    QStringLiteral("verAplic: ") + proc.verAplic,
                    QStringLiteral("cStat: ") + QString::number(proc.cStat),
                    QStringLiteral("xMotivo: ") + proc.xMotivo,
                    QStringLiteral("cMsg: ") + QString::number(proc.cMsg),
                    QStringLiteral("xMsg: ") + proc.xMsg,
                    QStringLiteral("Protocolo: ") + proc.nProt};

    TransactionGuard transaction(connection);
    connection.run(QStringLiteral("UPDATE venda SET protocolo_nfce = ? WHERE vendaI = ?"),
                   {proc.nProt, fields.lbvenda});
    ShopParameters::raiseTo(connection, ShopCounter::UltNfce, number);
    transaction.commit();

    result.printFailure = printNotes(component);
    return result;
}

} // namespace qv::nfe
