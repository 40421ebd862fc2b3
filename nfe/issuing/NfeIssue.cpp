#include "nfe/issuing/NfeIssue.h"
#include "books/FiscalNotes.h"
#include "nfe/issuing/NfceIssue.h"
#include "nfe/issuing/NfeBuild.h"
#include "nfe/model/AccessKey.h"
#include "nfe/services/component/NotaFiscal.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/webservices/TWebServices.h"
#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"

namespace qv::nfe {

IssueResult NfeIssue::btMontarClick(Connection& connection, TQvNFe& component,
                                    const IssuingFields& fields, const BuildOptions& options) {
    if (fields.isReturn() && !CheckAccessKey(fields.edchaveNE)) {
        IssueResult refused;
        refused.message = keyRequired();
        return refused;
    }
    const int number = NoteParts::integerOf(fields.edNota);
    const QDate emission = NoteParts::dateOf(fields.edEmissao);
    const double total = NoteParts::decimalOf(fields.edValorNota);
    const double products = NoteParts::decimalOf(fields.edValorProdutos);
    component.NotasFiscais.Clear();
    component.Configuracoes().Geral().SetModeloDF(TqvModeloDF::moNFe);
    NfeBuild::BuildNfe(connection, component, fields, options);

    IssueResult result = NfceIssue::send(component, false);
    if (!result.authorised)
        return result;
    const TProcNFe& proc = component.NotasFiscais.NoteAt(0).Document.procNFe;
    result.dados = {QString(),
                    QStringLiteral("Envio NFe"),
                    QStringLiteral("tpAmb: ") + TpAmbToText(proc.tpAmb),
                    QStringLiteral("verAplic: ") + proc.verAplic,
                    QStringLiteral("cStat: ") + QString::number(proc.cStat),
                    QStringLiteral("xMotivo: ") + proc.xMotivo,
                    QStringLiteral("Recibo: ") + result.receipt,
                    QStringLiteral("Protocolo: ") + proc.nProt,
                    QStringLiteral("Chave: ") + result.key};

    TransactionGuard transaction(connection);
    if (fields.isSale())
        connection.run(QStringLiteral("UPDATE venda SET nf = ? WHERE vendaI = ?"),
                       {number, fields.lbvenda});
    FiscalNote row;
    row.documento = QString::number(number);
    row.favorecido = fields.cliente;
    row.tipo = QStringLiteral("S");
    row.emissao = emission;
    row.recepcao = emission;
    row.serie = fields.edSerie.trimmed();
    row.vlrcontabil = total;
    row.basecalculo = products;
    row.reciboNfe = result.receipt;
    row.protocoloNfe = proc.nProt;
    row.chaveNfe = result.key;
    FiscalNotes::registerIssuedExit(connection, row);
    transaction.commit();

    result.printFailure = NfceIssue::printNotes(component);
    return result;
}

} // namespace qv::nfe
