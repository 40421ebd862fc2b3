/*
 * Turns the texts of the entry panel into `docreceber` rows and back. A save runs `refusal` first,
 * converts the texts, and only then opens a transaction in which the exit note's series is
 * settled, the title is written and an audit row is added. `noteRefusal` lets the window ask the
 * same series question ahead of the save, since `insert` and `update` get their answer from the
 * same `seriesChosen` rule. `load` builds the texts that `update` and `remove` later take back, so
 * the formats on both sides have to agree.
 */
#include "receivables/ReceivableEntry.h"
#include "books/FiscalNotes.h"
#include "books/GroupedSlips.h"
#include "books/ReceivableTitles.h"
#include "data/AuditRow.h"
#include "data/PaymentKinds.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/core/ConversionError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"
#include "routines/FieldTexts.h"

#include <QSqlQuery>

namespace qv {

using namespace fields;

const QString ReceivableEntry::kRequired =
    QStringLiteral("Preenchimento do Vencimento e Valor Obrigatório");
const QString ReceivableEntry::kSeriesField = QStringLiteral("Série");
// The same text as FiscalNotes::kNoSeries (a constant of another library is
// not yet made when this one is).
const QString ReceivableEntry::kNoSeries = QStringLiteral("SEM SÉRIE");

namespace {

// The captions of the window's amount fields, which the refusals name.
const QString kAmountField = QStringLiteral("Valor R$");
const QString kNetField = QStringLiteral("Liquido R$");
// The captions of the other fields a save refuses.
const QString kClientField = QStringLiteral("Cliente");
const QString kDocumentField = QStringLiteral("Documento");
const QString kKindField = QStringLiteral("Tipo");
const QString kIssueField = QStringLiteral("Emissão");
const QString kDueField = QStringLiteral("Vencimento");
const QString kBankField = QStringLiteral("Banco");
const QString kChequeField = QStringLiteral("Cheque");
const QString kNoteField = QStringLiteral("Nota Fiscal");

// Builds the audit row from the panel's texts, not from the stored row, so a deletion records what
// the operator was shown. Reading the amount can throw, which is why `update` and `remove` call
// this before their transaction begins.
AuditRow auditOf(const TitleTexts& t, char operation) {
    AuditRow a;
    a.rotina = AuditRoutine::DocReceber;
    a.operacao = operation;
    a.historico = t.doc + QLatin1Char(' ') + t.clienteNome + QLatin1Char(' ') + t.nossoNumero;
    // A client text that is no whole number leaves `favorecido` at its default instead of stopping
    // the operation.
    if (const auto client = wholeNumber(t.cliente))
        a.favorecido = *client;
    // The net amount is audited when one is typed; a blank one falls back to the face value, as
    // `netAmount` does for a new title.
    a.valor = t.liquido.trimmed().isEmpty() ? ReadTypedMoneyOr0(kAmountField, t.valor)
                                            : ReadTypedMoney(kNetField, t.liquido);
    return a;
}

} // namespace

QStringList ReceivableEntry::kindTexts() {
    QStringList out = PaymentKinds::texts(dm_.ZConnection1);
    out.sort();
    return out;
}

bool ReceivableEntry::kindExists(const QString& kindText) {
    return PaymentKinds::exists(dm_.ZConnection1, kindText);
}

// The kind's code is the first two characters of the "CODE - DESCRIPTION" text; `insert` and
// `update` cut it the same way.
QString ReceivableEntry::collectionPlace(const QString& kindText) {
    if (kindText.left(2) != QLatin1String(codes::PayBankSlip))
        return QString();
    return ShopParameters::read(dm_.ZConnection1).contabanco;
}

// The query has no ORDER BY, so the order of the list is whatever the server returns.
QStringList ReceivableEntry::accountDescriptions() {
    QStringList out;
    QSqlQuery q = dm_.ZConnection1.run(QStringLiteral("SELECT descricao FROM contascorrente"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

std::optional<int> ReceivableEntry::clientCode(const QString& codeText) {
    return wholeNumber(codeText);
}

std::optional<QString> ReceivableEntry::clientName(const QString& codeText) {
    const auto code = wholeNumber(codeText);
    if (!code)
        return std::nullopt;
    const QVariant name = dm_.ZConnection1.scalar(
        QStringLiteral("SELECT nome FROM clientes WHERE codigo = ? LIMIT 1"), {*code});
    if (!name.isValid())
        return std::nullopt;
    return name.toString();
}

// Looks at open and settled titles alike, and matches the document number exactly as passed.
bool ReceivableEntry::documentExists(const QString& clientText, const QString& doc) {
    const auto client = wholeNumber(clientText);
    if (!client)
        return false;
    return dm_.ZConnection1
        .scalar(QStringLiteral("SELECT 1 FROM docreceber WHERE doc = ? AND cliente = ? LIMIT 1"),
                {doc, *client})
        .isValid();
}

// All four parts must match, since a cheque number alone repeats between accounts. With several
// matches, LIMIT 1 returns one of them in no set order.
std::optional<int> ReceivableEntry::chequeTitle(const QString& banco, const QString& ag,
                                                const QString& contaCorrente,
                                                const QString& cheque) {
    const auto bank = wholeNumber(banco);
    const auto number = wholeNumber(cheque);
    if (!bank || !number)
        return std::nullopt;
    const QVariant cod = dm_.ZConnection1.scalar(
        QStringLiteral("SELECT cod FROM docreceber WHERE banco = ? AND ag = ? AND "
                       "ContaCorrente = ? AND cheque = ? LIMIT 1"),
        {*bank, ag, contaCorrente, *number});
    if (!cod.isValid())
        return std::nullopt;
    return cod.toInt();
}

QString ReceivableEntry::seriesText(const QString& serie) {
    return FiscalNotes::seriesText(serie);
}

QStringList ReceivableEntry::noteSeries(const QString& clientText, const QString& nf) {
    const auto client = wholeNumber(clientText);
    if (!client)
        return {};
    return ReceivableTitles::noteOf(dm_.ZConnection1, *client, nf).texts();
}

// Looks up the series in which the client holds the note named by `nf`, then lets `seriesChosen`
// decide between them and "Série". It may throw a refusal, so it has to run before the title is
// written.
QVariant ReceivableEntry::noteSeriesOf(const TitleTexts& t, const QVariant& cliente,
                                       const std::optional<QString>& keeps) {
    const ReceivableTitles::TitleNote note =
        ReceivableTitles::noteOf(dm_.ZConnection1, cliente, t.nf);
    return FiscalNotes::seriesChosen(QStringLiteral("cliente"), note.documento, note, t.nfserie,
                                     keeps);
}

// Both numbers go through the database function `nota_do_titulo`, so it is their results that are
// compared and not the raw texts. If the client or the number was changed in the panel, no row
// matches and the old tie no longer counts. An empty series is still a result here, distinct from
// no tie at all.
std::optional<QString> ReceivableEntry::tiedSeries(int cod, int cliente, const QString& nf) {
    const QVariant serie = dm_.ZConnection1.scalar(
        QStringLiteral("SELECT nfserie FROM docreceber WHERE cod = ? AND cliente = ? AND "
                       "nfserie IS NOT NULL AND nota_do_titulo(nf) = nota_do_titulo(?)"),
        {cod, cliente, nf});
    return serie.isValid() ? std::optional<QString>(serie.toString()) : std::nullopt;
}

// Without a readable client there is no note to look up, so nothing is refused here; `refusal` is
// what reports a bad client code.
FieldRefusal ReceivableEntry::noteRefusal(const TitleTexts& t, int cod) {
    const auto client = wholeNumber(t.cliente);
    if (!client)
        return {};
    const ReceivableTitles::TitleNote note =
        ReceivableTitles::noteOf(dm_.ZConnection1, *client, t.nf);
    try {
        // Called only for the exception it may throw; the chosen series is dropped and worked out
        // again inside the save's transaction. A new title has `cod` 0 and so no earlier tie to
        // keep.
        FiscalNotes::seriesChosen(QStringLiteral("cliente"), note.documento, note, t.nfserie,
                                  cod ? tiedSeries(cod, *client, t.nf) : std::nullopt);
    } catch (const AppError& e) {
        // Among several séries the choice is "Série"'s; the number of one
        // note alone is what the clerk mends.
        return {note.series.size() > 1 ? kSeriesField : kNoteField, e.message()};
    }
    return {};
}

FieldRefusal ReceivableEntry::refusal(const TitleTexts& t, bool newTitle) {
    // Field by field in the order the clerk fills them, so the first one
    // refused is the one the cursor goes back to. A new title needs every
    // column the table requires: without one the row could not be stored,
    // and the save would fail with what was typed lost. A change stores
    // the fields as they stand (an empty client as 0, a blank date as none).
    const auto needed = [](const QString& field) { return FieldRefusal{field, fillIn(field)}; };
    // Being empty is tested before being readable, so a blank field gets the "fill in" message and
    // not the one about whole numbers.
    if (newTitle && t.cliente.trimmed().isEmpty())
        return needed(kClientField);
    if (QString m = notWholeNumber(kClientField, t.cliente); !m.isEmpty())
        return {kClientField, m};
    if (newTitle && t.doc.trimmed().isEmpty())
        return needed(kDocumentField);
    if (newTitle && t.tipo.trimmed().isEmpty())
        return needed(kKindField);
    if (newTitle && blankDate(t.emissao))
        return needed(kIssueField);
    if (QString m = notADate(kIssueField, t.emissao); !m.isEmpty())
        return {kIssueField, m};
    if (newTitle && blankDate(t.vencto))
        return {kDueField, kRequired};
    if (QString m = notADate(kDueField, t.vencto); !m.isEmpty())
        return {kDueField, m};
    // Both dates have passed `notADate` above, so `dateOrThrow` does not throw here. Equal dates
    // are accepted: issued and due on the 10th passes, due on the 9th is refused. With either date
    // blank, as a change allows, there is nothing to compare.
    if (!blankDate(t.emissao) && !blankDate(t.vencto) &&
        dateOrThrow(t.vencto) < dateOrThrow(t.emissao))
        return {kDueField, QStringLiteral("Data de Vencimento inferior à Data de Emissão!!")};
    // Needed for new and changed titles alike; `insert`, `netAmount` and `update` then use
    // `PositiveAmount(...).value` without testing it again.
    if (const TypedAmount valor = PositiveAmount(kAmountField, t.valor); !valor.accepted())
        return {kAmountField, valor.refusal};
    // A blank net amount is allowed: `insert` replaces it with the face value, while `update`
    // stores 0.
    if (!t.liquido.trimmed().isEmpty()) {
        if (QString m = TypedMoneyRefusal(kNetField, t.liquido); !m.isEmpty())
            return {kNetField, m};
    }
    // Pointers to the texts avoid copying them; they stay valid because `t` outlives the loop.
    const std::pair<QString, const QString*> codes[] = {{kBankField, &t.banco},
                                                        {kChequeField, &t.cheque}};
    for (const auto& [field, text] : codes)
        if (QString m = notWholeNumber(field, *text); !m.isEmpty())
            return {field, m};
    return {};
}

double ReceivableEntry::netAmount(const TitleTexts& t) {
    // The net amount the slips, receipts and totals read is the face value
    // unless another was typed: leaving "Valor R$" copies it there, and a
    // new title does what that exit does, whichever field was left last.
    return t.liquido.trimmed().isEmpty() ? PositiveAmount(kAmountField, t.valor).value
                                         : ReadTypedMoney(kNetField, t.liquido);
}

// Checks the texts again even if the window already did, so no caller can store a title that
// `refusal` turns down. Returns the key given by `ReceivableTitles::post`.
int ReceivableEntry::insert(const TitleTexts& t) {
    if (const FieldRefusal r = refusal(t, true))
        throw AppError(r.message);
    // Every text is read before the row is begun; an empty text is no value.
    ReceivableTitle row;
    if (!t.cliente.isEmpty())
        row.cliente = wholeOrThrow(t.cliente);
    // `tipo` holds the code alone; the description is joined in again by `load`.
    row.tipo = textOrNull(t.tipo.left(2));
    row.doc = textOrNull(t.doc);
    if (!blankDate(t.emissao))
        row.emissao = dateOrThrow(t.emissao);
    if (!blankDate(t.vencto))
        row.vencto = dateOrThrow(t.vencto);
    row.valor = PositiveAmount(kAmountField, t.valor).value;
    row.liquido = netAmount(t);
    row.localcob = textOrNull(t.localcob);
    row.N_Numero = textOrNull(t.nossoNumero);
    if (!t.banco.isEmpty())
        row.banco = wholeOrThrow(t.banco);
    row.ag = textOrNull(t.ag);
    row.ContaCorrente = textOrNull(t.contaCorrente);
    if (!t.cheque.isEmpty())
        row.cheque = wholeOrThrow(t.cheque);
    row.nf = textOrNull(t.nf);
    row.obs = textOrNull(t.obs);

    // The transaction can be run again after the server ends it, so the series is looked up inside
    // and assigned afresh on each run, while the fields read above stay the same.
    return RunTransaction(dm_.ZConnection1, [&]() -> int {
        // A title typed with a note's number is that note's, by its series too.
        row.nfserie = noteSeriesOf(t, row.cliente);
        const int cod = ReceivableTitles::post(dm_, row);
        // Written after the title, in the same transaction, so a title is not stored without its
        // audit row.
        auditOf(t, codes::AuditInsertion).writeThroughDataset(dm_);
        return cod;
    });
}

// Stores every panel field over the title, blanks included. It does not look at `pgto`, so a
// settled title can be changed too.
void ReceivableEntry::update(int cod, const TitleTexts& t) {
    if (const FieldRefusal r = refusal(t))
        throw AppError(r.message);
    // An emptied number is stored as 0 here, whereas `insert` leaves the field without a value.
    const QVariant client = t.cliente.isEmpty() ? 0 : wholeOrThrow(t.cliente);
    const QVariant bank = t.banco.isEmpty() ? 0 : wholeOrThrow(t.banco);
    const QVariant cheque = t.cheque.isEmpty() ? 0 : wholeOrThrow(t.cheque);
    const auto date = [](const QString& text) { return dateOrNull(text); };
    // The order must match the columns after `nfserie` in the UPDATE below, as the values are
    // bound by position. Exchanging two entries would store one field in another's column without
    // an error when their types agree.
    const QVariantList values{client,
                              bank,
                              cheque,
                              t.tipo.left(2),
                              t.doc,
                              date(t.emissao),
                              date(t.vencto),
                              t.localcob,
                              t.nossoNumero,
                              t.ag,
                              t.contaCorrente,
                              t.obs,
                              PositiveAmount(kAmountField, t.valor).value,
                              ReadTypedMoneyOr0(kNetField, t.liquido),
                              t.nf};
    // Built before the transaction, so an amount that cannot be read throws before anything is
    // written.
    const AuditRow audit = auditOf(t, codes::AuditChange);

    return RunTransaction(dm_.ZConnection1, [&]() -> void {
        audit.writeThroughDataset(dm_);
        // The title is tied to the note its client and number name now, of
        // the series "Série" shows (loaded with the title's own); a title
        // stays with a cancelled note it is tied to already, but goes to
        // none anew.
        const QVariant nfserie = noteSeriesOf(t, client, tiedSeries(cod, client.toInt(), t.nf));
        // `nfserie` is the first placeholder and `cod` the last, so they are put around the
        // prepared list. The series is the one value that has to be worked out inside the
        // transaction.
        dm_.ZConnection1.run(
            QStringLiteral("UPDATE docreceber SET nfserie = ?, cliente = ?, banco = ?, cheque = ?, "
                           "tipo = ?, doc = ?, emissao = ?, vencto = ?, localcob = ?, "
                           "N_Numero = ?, ag = ?, ContaCorrente = ?, obs = ?, valor = ?, "
                           "liquido = ?, nf = ? WHERE cod = ?"),
            QVariantList{nfserie} + values + QVariantList{cod});
    });
}

// Works on open and settled titles. The reply is empty for an ordinary title, and tells about the
// slip's sales when the title belongs to a grouped slip.
QString ReceivableEntry::remove(int cod, const TitleTexts& shown, const QString& motive) {
    AuditRow audit = auditOf(shown, codes::AuditDeletion);
    audit.obs = motive;
    return RunTransaction(dm_.ZConnection1, [&]() -> QString {
        Connection& c = dm_.ZConnection1;
        // A grouped slip's title, locked: a sale of it cancelled at another
        // counter meanwhile has either taken it already or waits.
        const std::optional<GroupedSlip> slip = GroupedSlips::ofTitle(c, cod, true);
        audit.writeThroughDataset(dm_);
        // `release` takes the place of the plain DELETE here, and the motive goes with it in
        // `like`. A grouped slip that does not give back is deleted like any other title.
        if (slip && slip->givesBack()) {
            AuditRow like;
            like.obs = motive;
            GroupedSlips::release(dm_, *slip, like);
        } else {
            c.run(QStringLiteral("DELETE FROM docreceber WHERE cod = ?"), {cod});
        }
        return slip ? GroupedSlips::deletedText(*slip) : QString();
    });
}

// One query fetches the title with its descriptions. The LEFT JOINs keep the title when its
// client, kind, account or plan is gone; inner joins would make it look deleted. `planocontas` is
// joined twice, once for the main plan and once for the interest plan.
std::optional<LoadedTitle> ReceivableEntry::load(int cod) {
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT D.*, C.nome AS cliente_nome, F.descricao AS tipo_descricao, "
                       "CC.descricao AS conta_descricao, P1.chave AS plano_chave, "
                       "P2.chave AS juros_chave "
                       "FROM docreceber D "
                       "LEFT JOIN clientes C ON C.codigo = D.cliente "
                       "LEFT JOIN formapagto F ON F.codigo = D.tipo "
                       "LEFT JOIN contascorrente CC ON CC.conta = D.conta "
                       "LEFT JOIN planocontas P1 ON P1.codigo = D.planoconta "
                       "LEFT JOIN planocontas P2 ON P2.codigo = D.planojuros "
                       "WHERE D.cod = ?"),
        {cod});
    if (!q.next())
        return std::nullopt;
    const auto v = [&q](const char* name) { return q.value(QLatin1String(name)); };
    const auto text = [&](const char* name) {
        const QVariant value = v(name);
        return value.isNull() ? QString() : value.toString();
    };
    LoadedTitle out;
    out.cod = cod;
    TitleTexts& t = out.title;
    // The client is shown only when its row still exists; otherwise code and name both stay blank,
    // so the panel never shows a code without a client.
    if (!v("cliente").isNull() && !v("cliente_nome").isNull()) {
        t.cliente = text("cliente");
        t.clienteNome = text("cliente_nome");
    }
    // Builds the "CODE - DESCRIPTION" form whose first two characters the saves read. A kind
    // without a description leaves the field blank.
    if (!text("tipo").isEmpty() && !v("tipo_descricao").isNull())
        t.tipo = text("tipo") + QStringLiteral(" - ") + text("tipo_descricao");
    t.doc = text("doc");
    t.nf = text("nf");
    // NULL means tied to no note and leaves the field empty. A stored empty series is a note
    // without series and goes through `seriesText`, so the two can be told apart on the panel.
    if (!v("nfserie").isNull())
        t.nfserie = seriesText(text("nfserie"));
    t.emissao = TextOfDate(v("emissao").toDate());
    t.vencto = TextOfDate(v("vencto").toDate());
    t.valor = moneyOf(v("valor"));
    t.liquido = moneyOf(v("liquido"));
    t.localcob = text("localcob");
    t.nossoNumero = text("N_Numero");
    t.banco = text("banco");
    t.ag = text("ag");
    t.contaCorrente = text("ContaCorrente");
    t.cheque = text("cheque");
    t.obs = text("obs");
    // These fields are filled for open titles too, where the settlement columns are normally NULL.
    SettlementTexts& s = out.settlement;
    s.conta = text("conta_descricao");
    s.planoconta = text("plano_chave");
    s.pgto = TextOfDate(v("pgto").toDate());
    s.juros = moneyOf(v("juros"));
    s.multa = moneyOf(v("multa"));
    s.planojuros = text("juros_chave");
    s.desconto = moneyOf(v("desconto"));
    s.valorpago = moneyOf(v("valorpago"));
    return out;
}

} // namespace qv
