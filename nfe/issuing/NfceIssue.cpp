#include "nfe/issuing/NfceIssue.h"
#include "data/ShopParameters.h"
#include "nfe/issuing/NfceBuild.h"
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

IssueResult NfceIssue::btMontarClick(Connection& connection, TQvNFe& component,
                                     const IssuingFields& fields, const BuildOptions& options) {
    const int number = NoteParts::integerOf(fields.edNota);
    component.NotasFiscais.Clear();
    TConfiguracoesNFe& settings = component.Configuracoes();
    settings.Geral().SetModeloDF(TqvModeloDF::moNFCe);
    settings.Geral().FormaEmissao = TqvTipoEmissao::teNormal;
    NfceBuild::BuildNfce(connection, component, fields, options);

    component.SendBatch(1, false, true, false);

    IssueResult result;
    const NotaFiscal& note = component.NotasFiscais.NoteAt(0);
    const TProcNFe& proc = note.Document.procNFe;
    result.key = note.KeyDigits();
    result.protocol = proc.nProt;
    if (proc.nProt.isEmpty()) {
        const TNFeRecepcao& batch = component.WebServices().BatchService;
        const int cStat = proc.cStat != 0 ? proc.cStat : batch.cStat;
        const QString xMotivo = proc.cStat != 0 ? proc.xMotivo : batch.xMotivo;
        result.message = QString::number(cStat) + QStringLiteral(" - ") + xMotivo;
        return result;
    }
    result.authorised = true;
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
