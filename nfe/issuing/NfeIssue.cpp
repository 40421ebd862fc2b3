/*
 * Checks what the NF-e window holds before a note is issued, then hands NoteDelivery a callback
 * that builds the note. The field checks hand back a refusal naming the field and its message,
 * empty when the text may go, so a caller can test them without sending. The issuing step runs the
 * checks in a fixed order and answers in two ways: malformed numbers are thrown as
 * ConversionError, while a wrong return key, CFOP or invoice comes back as the result's message.
 * Two of the return checks read the database.
 */
#include "nfe/issuing/NfeIssue.h"
#include "data/CodeSets.h"
#include "nfe/issuing/NfeBuild.h"
#include "nfe/issuing/NoteDelivery.h"
#include "nfe/issuing/NoteOperations.h"
#include "nfe/issuing/NoteRecords.h"
#include "nfe/model/AccessKey.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/services/component/TQvNFe.h"
#include "platform/core/ConversionError.h"
#include "platform/db/Connection.h"
#include "platform/locale/DateText.h"
#include "routines/AmountBounds.h"

#include <algorithm>

namespace qv::nfe {

// The order here decides which field is refused first.
QList<std::pair<QString, QString>> NfeIssue::moneyFields(const IssuingFields& f) {
    return {{QStringLiteral("Valor Produtos"), f.edValorProdutos},
            {QStringLiteral("Valor Nota"), f.edValorNota},
            {QStringLiteral("Valor Original"), f.edvlrfatura},
            {QStringLiteral("Valor Desconto"), f.edvlrdescfatura},
            {QStringLiteral("Valor Liquido"), f.edvlrliqfatura}};
}

FieldRefusal NfeIssue::moneyRefusal(const IssuingFields& f) {
    // Matched by caption, so these texts must stay equal to those in moneyFields; a caption
    // changed on one side only would let a blank total through.
    const QString required[] = {QStringLiteral("Valor Produtos"), QStringLiteral("Valor Nota")};
    for (const auto& [field, text] : moneyFields(f)) {
        if (text.trimmed().isEmpty() && !std::ranges::count(required, field))
            continue;
        if (QString message = TypedMoneyRefusal(field, text); !message.isEmpty())
            return {field, message};
    }
    return {};
}

FieldRefusal NfeIssue::invoiceRefusal(const IssuingFields& f) {
    // moneyRefusal lets a blank "Valor Liquido" pass; it is stopped below, but only when the note
    // bills the typed invoice.
    if (!f.billsTypedInvoice())
        return {};
    const QString missing = QStringLiteral("Preencha o campo %1 da fatura (pagamento \"%2\")");
    for (const auto& [field, text] : {std::pair{QStringLiteral("Valor Original"), f.edvlrfatura},
                                      std::pair{QStringLiteral("Valor Liquido"), f.edvlrliqfatura},
                                      std::pair{QStringLiteral("Vencimento"), f.edvenctofatura}})
        if (text.trimmed().isEmpty())
            return {field, missing.arg(field, IssuingFields::termPaymentText())};
    // Runs after the blank check, so an empty due date is told as missing and not as an invalid
    // date.
    if (!DateOfText(f.edvenctofatura.trimmed()).isValid())
        return {QStringLiteral("Vencimento"),
                QStringLiteral("Data Inválida! Informe o Vencimento da fatura como dd/mm/aaaa")};
    return {};
}

// btMontarClick calls the two checks apart, because it throws the first refusal but returns the
// second as a message.
FieldRefusal NfeIssue::fieldRefusal(const IssuingFields& f) {
    if (FieldRefusal refused = moneyRefusal(f))
        return refused;
    return invoiceRefusal(f);
}

FieldRefusal NfeIssue::volumesRefusal(const IssuingFields& f) {
    const QString quantity = QStringLiteral("Quantidade");
    // The note counts whole volumes.
    if (!f.edqtdtransp.trimmed().isEmpty())
        if (QString message = TypedCountRefusal(quantity, f.edqtdtransp); !message.isEmpty())
            return {quantity, message};
    // Gross weight is tested before net, and blank text is passed on too, unlike the quantity
    // above.
    for (const auto& [field, typed] : {std::pair{grossWeightField(), f.edpesoBtransp},
                                       std::pair{netWeightField(), f.edpesoLtransp}})
        if (QString message = TypedWeightRefusal(field, typed); !message.isEmpty())
            return {field, message};
    return {};
}

IssueResult NfeIssue::btMontarClick(Connection& connection, TQvNFe& component,
                                    const IssuingFields& fields, const BuildOptions& options) {
    if (const QString problem = returnKeyRefusal(connection, fields); !problem.isEmpty()) {
        IssueResult refused;
        refused.message = problem;
        return refused;
    }
    // A code that contradicts the note's purpose would be refused by the
    // authority: it stops here, before anything is held.
    if (const QString problem = cfopProblem(fields); !problem.isEmpty()) {
        IssueResult refused;
        refused.message = problem;
        return refused;
    }
    // Fields that are no numbers or dates stop here, before anything is held.
    NoteParts::integerOf(fields.edNota);
    NoteParts::dateOf(fields.edEmissao);
    // Both checks run before the loop starts; when both refuse, the money one is thrown.
    for (const FieldRefusal& refused : {moneyRefusal(fields), volumesRefusal(fields)})
        if (refused)
            throw ConversionError(refused.message);
    if (const FieldRefusal refused = invoiceRefusal(fields)) {
        IssueResult result;
        result.message = refused.message;
        return result;
    }
    // NfceIssue sets the other model on the component it is given, so the model is set again
    // before each issue.
    component.Configuracoes().Geral().SetModeloDF(TqvModeloDF::moNFe);
    // The callback runs once for each number tried: if 120 is lost to another terminal and 121 is
    // offered, the note is built again with 121. It works on a copy because NoteDelivery still
    // compares the final number with the one typed in fields.
    return NoteDelivery::issue(connection, component, fields, false, [&](const QString& number) {
        IssuingFields numbered = fields;
        numbered.edNota = number;
        // BuildNfe appends, while NoteDelivery reads the note at index 0; without the clearing, a
        // second try would hold the note built for the earlier number.
        component.NotasFiscais.Clear();
        NfeBuild::BuildNfe(connection, component, numbered, options);
    });
}

QString NfeIssue::returnKeyCaption(const IssuingFields& fields) {
    return fields.lbtipo == codes::MoveSaleReturn ? QStringLiteral("Chave Nota de Venda")
                                                  : QStringLiteral("Chave Nota de Entrada");
}

// Chooses by the same movement type as returnKeyCaption, so the message names the field as the
// window shows it.
QString NfeIssue::keyRequired(const IssuingFields& fields) {
    return fields.lbtipo == codes::MoveSaleReturn
               ? QStringLiteral("Digite a Chave da Nota de Venda com 44 Digitos")
               : QStringLiteral("Digite a Chave da Nota de Entrada com 44 Digitos");
}

QString NfeIssue::returnedSale(Connection& connection, const IssuingFields& fields) {
    // An empty answer makes returnKeyRefusal skip the comparison of sales.
    if (fields.lbtipo != codes::MoveSaleReturn || fields.lbvenda.isEmpty())
        return QString();
    return connection
        .scalar(QStringLiteral("SELECT vendaI FROM vendadevolucao WHERE documento = ? LIMIT 1"),
                {fields.lbvenda})
        .toString();
}

QString NfeIssue::returnKeyRefusal(Connection& connection, const IssuingFields& fields) {
    if (!fields.isReturn())
        return QString();
    if (!CheckAccessKey(fields.edchaveNE))
        return keyRequired(fields);
    const QString sale = returnedSale(connection, fields);
    if (sale.isEmpty())
        return QString();
    // A note this shop issued for another sale is not the note of the
    // goods that came back.
    const std::optional<NoteRecord> note =
        NoteRecords::byKey(connection, OnlyDigits(fields.edchaveNE));
    // For a return of sale V7, the key of V7's note passes and the key of V9's is refused. A key
    // with no record here, or one of a note that is not a sale's, passes because there is no sale
    // to compare.
    if (!note || note->tipomov != codes::MoveSale || note->documento == sale)
        return QString();
    return QStringLiteral("A chave digitada é da %1 da venda %2, e esta devolução é da venda %3: "
                          "digite a Chave da Nota de Venda da venda %3.\nNada foi enviado.")
        .arg(note->name(), note->documento, sale);
}

QString NfeIssue::cfopProblem(const IssuingFields& fields) {
    // Judged by returnPurpose, the same test from which BuildNfe writes finNFe, and not by
    // isReturn, which governs the referenced key.
    return NoteOperations::purposeProblem(fields.edCfop, fields.returnPurpose());
}

} // namespace qv::nfe
