/*
 * Turns the texts of a payable title's window into a docpagar row and back. A save runs refusal
 * over the texts, checks the kind with kindRefusal, converts the texts to values, and in one
 * transaction settles the fiscal note's série and writes the title and an audit row. The série
 * step can refuse too; noteRefusal asks that question beforehand without writing. load goes the
 * other way and gives texts that update can take back. A refusal names a field and a message, and
 * insert and update raise the message as an AppError.
 */
#include "payables/PayableEntry.h"
#include "books/FiscalNotes.h"
#include "books/PayableTitles.h"
#include "books/PlanAccountRule.h"
#include "data/AuditRow.h"
#include "data/PaymentKinds.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"
#include "routines/AmountBounds.h"
#include "routines/FieldTexts.h"

#include <QSqlQuery>
#include <tuple>

namespace qv {

using namespace fields;

const QString PayableEntry::kRequired =
    QStringLiteral("É obrigatório preencher: FORNECEDOR, EMISSÃO, VENCIMENTO E VALOR");
const QString PayableEntry::kSeriesField = QStringLiteral("Série");

namespace {

// The captions of the window's number fields, which the refusals name.
const QString kAmountField = QStringLiteral("Valor R$");
const QString kInterestField = QStringLiteral("Juros R$");
const QString kInterestRateField = QStringLiteral("Juros %");
const QString kFineRateField = QStringLiteral("Multa %");
const QString kDiscountField = QStringLiteral("Desconto R$");
// The captions of the other fields a save refuses.
const QString kSupplierField = QStringLiteral("Fornecedor");
const QString kDocumentField = QStringLiteral("Documento");
const QString kKindField = QStringLiteral("Tipo Documento");
const QString kIssueField = QStringLiteral("Emissão");
const QString kDueField = QStringLiteral("Vencimento");
const QString kBankField = QStringLiteral("Banco");
const QString kAccountField = QStringLiteral("C / C");
const QString kChequeField = QStringLiteral("Cheque");
const QString kPayByField = QStringLiteral("Pgto Até");

// Describes the title from the window's texts, not from the row. remove passes texts that no
// refusal has checked, so a supplier that is not a whole number leaves favorecido unset, and the
// amount uses the reader that falls back to 0.
AuditRow auditOf(const PayableTexts& t, char operation) {
    AuditRow a;
    a.rotina = AuditRoutine::DocPagar;
    a.operacao = operation;
    a.historico = t.doc + QLatin1Char(' ') + t.fornecedorNome;
    if (const auto supplier = wholeNumber(t.fornecedor))
        a.favorecido = *supplier;
    a.valor = ReadTypedMoneyOr0(kAmountField, t.valor);
    return a;
}

} // namespace

// The digit before the dash is the code by which payByItem finds an item, so a new item needs a
// one-character code of its own.
const QStringList& PayableEntry::payByItems() {
    static const QStringList items{
        QStringLiteral("0-DINHEIRO"),      QStringLiteral("1-SAQUE"),
        QStringLiteral("2-CHEQUE"),        QStringLiteral("3-DOC"),
        QStringLiteral("4-INTERNET"),      QStringLiteral("5-CARTÃO CRÉDITO"),
        QStringLiteral("6-CARTÃO DÉBITO"), QStringLiteral("7-DÉBITO AUTOMÁTICO")};
    return items;
}

// Compares the code with each item's first character: "2" gives "2-CHEQUE". An empty, longer or
// unlisted code, such as "12" or "9", gives a null text, which load passes on as a blank.
QString PayableEntry::payByItem(const QString& code) {
    if (code.size() != 1)
        return QString();
    for (const QString& item : payByItems())
        if (item.at(0) == code.at(0))
            return item;
    return QString();
}

QStringList PayableEntry::kindTexts() {
    return PaymentKinds::texts(dm_.ZConnection1);
}

// A blank kind passes here, since refusal deals with it and turns it down for a new title alone.
// This check needs the database, which refusal does without.
FieldRefusal PayableEntry::kindRefusal(const QString& kindText) {
    if (kindText.trimmed().isEmpty() || PaymentKinds::exists(dm_.ZConnection1, kindText))
        return {};
    return {kKindField, kKindField + QStringLiteral(": ") + PaymentKinds::kUnknown};
}

QStringList PayableEntry::accountDescriptions() {
    QStringList out;
    QSqlQuery q = dm_.ZConnection1.run(QStringLiteral("SELECT descricao FROM contascorrente"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

std::optional<QString> PayableEntry::supplierName(const QString& codeText) {
    const auto code = wholeNumber(codeText);
    if (!code)
        return std::nullopt;
    const QVariant name = dm_.ZConnection1.scalar(
        QStringLiteral("SELECT nome FROM fornecedores WHERE codigo = ? LIMIT 1"), {*code});
    if (!name.isValid())
        return std::nullopt;
    return name.toString();
}

// The search has no cod to leave out, so a title already stored finds itself here.
bool PayableEntry::documentExists(const QString& supplierText, const QString& doc) {
    const auto supplier = wholeNumber(supplierText);
    if (!supplier)
        return false;
    return dm_.ZConnection1
        .scalar(QStringLiteral("SELECT 1 FROM docpagar WHERE doc = ? AND fornecedor = ? LIMIT 1"),
                {doc, *supplier})
        .isValid();
}

// Bank, account and cheque must read as whole numbers or nothing is searched; the agency goes in
// as typed. Returning the cod, not a yes or no, lets a caller tell another title from the one
// being edited.
std::optional<int> PayableEntry::chequeTitle(const QString& banco, const QString& ag,
                                             const QString& contaCorrente, const QString& cheque) {
    const auto bank = wholeNumber(banco);
    const auto account = wholeNumber(contaCorrente);
    const auto number = wholeNumber(cheque);
    if (!bank || !account || !number)
        return std::nullopt;
    const QVariant cod = dm_.ZConnection1.scalar(
        QStringLiteral("SELECT cod FROM docpagar WHERE banco = ? AND ag = ? AND "
                       "contacorrente = ? AND cheque = ? LIMIT 1"),
        {*bank, ag, *account, *number});
    if (!cod.isValid())
        return std::nullopt;
    return cod.toInt();
}

// Tests presence, not validity: a valor of "abc" counts as filled here and is left for refusal to
// turn down.
bool PayableEntry::hasRequired(const PayableTexts& t) {
    return !blankDate(t.emissao) && !t.fornecedor.trimmed().isEmpty() && !blankDate(t.vencto) &&
           !t.valor.trimmed().isEmpty();
}

// Returns the first refusal found, or an empty one when the texts can be saved. insert and update
// convert the same texts with readers that raise, so a new field needs its check here for the
// refusal to name it.
FieldRefusal PayableEntry::refusal(const PayableTexts& t, bool newTitle) {
    // Field by field in the order the clerk fills them, so the first one
    // refused is the one the cursor goes back to. A new title needs every
    // column the table requires: without one the row could not be stored,
    // and the save would fail with what was typed lost.
    const auto needed = [](const QString& field) { return FieldRefusal{field, fillIn(field)}; };
    if (t.fornecedor.trimmed().isEmpty())
        return {kSupplierField, kRequired};
    if (QString m = notWholeNumber(kSupplierField, t.fornecedor); !m.isEmpty())
        return {kSupplierField, m};
    // With newTitle false, this check and the next are skipped, so a stored title without a
    // document number or kind can still be edited.
    if (newTitle && t.doc.trimmed().isEmpty())
        return needed(kDocumentField);
    if (newTitle && t.tipo.trimmed().isEmpty())
        return needed(kKindField);
    if (blankDate(t.emissao))
        return {kIssueField, kRequired};
    if (QString m = notADate(kIssueField, t.emissao); !m.isEmpty())
        return {kIssueField, m};
    if (blankDate(t.vencto))
        return {kDueField, kRequired};
    if (QString m = notADate(kDueField, t.vencto); !m.isEmpty())
        return {kDueField, m};
    // Both texts have passed blankDate and notADate by now, so there are two dates to compare.
    // Equal dates are accepted: issued on the 10th and due on the 10th passes, due on the 9th is
    // refused.
    if (dateOrThrow(t.vencto) < dateOrThrow(t.emissao))
        return {kDueField, QStringLiteral("Data de Vencimento inferior à Data de Emissão!!")};
    if (t.valor.trimmed().isEmpty())
        return {kAmountField, kRequired};
    if (const TypedAmount valor = PositiveAmount(kAmountField, t.valor); !valor.accepted())
        return {kAmountField, valor.refusal};
    const std::pair<QString, const QString*> codes[] = {
        {kBankField, &t.banco}, {kAccountField, &t.contaCorrente}, {kChequeField, &t.cheque}};
    for (const auto& [field, text] : codes)
        if (QString m = notWholeNumber(field, *text); !m.isEmpty())
            return {field, m};
    // The amounts may be zero; the rates are percentages, as the slips' are.
    const std::tuple<QString, const QString*, bool> numbers[] = {
        {kInterestField, &t.vlrjuros, true},
        {kInterestRateField, &t.percjuros, false},
        {kFineRateField, &t.multa, false},
        {kDiscountField, &t.descontopgto, true}};
    // The flag picks the check, true for money and false for a percentage. A blank text skips
    // both, because numbers makes it a null and not an error.
    for (const auto& [field, text, amount] : numbers) {
        if (text->trimmed().isEmpty())
            continue;
        if (!amount) {
            if (const TypedAmount rate = TypedPercent(field, *text); !rate.accepted())
                return {field, rate.refusal};
            continue;
        }
        if (QString m = TypedMoneyRefusal(field, *text); !m.isEmpty())
            return {field, m};
    }
    if (QString m = notADate(kPayByField, t.pgtoI); !m.isEmpty())
        return {kPayByField, m};
    return {};
}

PayableNumbers PayableEntry::numbers(const PayableTexts& t) {
    const auto amountOrNull = [](const QString& field, const QString& text) {
        return text.trimmed().isEmpty() ? QVariant(QMetaType::fromType<double>())
                                        : QVariant(ReadTypedMoney(field, text));
    };
    const auto rateOrNull = [](const QString& field, const QString& text) {
        return text.trimmed().isEmpty() ? QVariant(QMetaType::fromType<double>())
                                        : QVariant(ReadTypedNumber(field, text));
    };
    return {amountOrNull(kAmountField, t.valor), amountOrNull(kInterestField, t.vlrjuros),
            rateOrNull(kInterestRateField, t.percjuros), rateOrNull(kFineRateField, t.multa),
            amountOrNull(kDiscountField, t.descontopgto)};
}

QStringList PayableEntry::noteSeries(const QString& supplierText, const QString& doc) {
    const auto supplier = wholeNumber(supplierText);
    if (!supplier)
        return {};
    return PayableTitles::noteOf(dm_.ZConnection1, *supplier, doc).texts();
}

// Finds the note that supplier and document name and lets seriesChosen settle its série from the
// typed text. An AppError from there stops the save before the title is written. keeps is the
// série the title is tied to already; insert has none to give.
QVariant PayableEntry::noteSeriesOf(const PayableTexts& t, const QVariant& fornecedor,
                                    const std::optional<QString>& keeps) {
    const PayableTitles::TitleNote note =
        PayableTitles::noteOf(dm_.ZConnection1, fornecedor, t.doc);
    return FiscalNotes::seriesChosen(QStringLiteral("fornecedor"), note.documento, note, t.nfserie,
                                     keeps);
}

// Rehearses the choice that insert and update make through noteSeriesOf, drops the result and
// turns an AppError into a refusal. A cod of 0 stands for a title not stored yet, which has no
// earlier tie to look up. The save makes the choice again, as the notes may change in between.
FieldRefusal PayableEntry::noteRefusal(const PayableTexts& t, int cod) {
    const auto supplier = wholeNumber(t.fornecedor);
    if (!supplier)
        return {};
    const PayableTitles::TitleNote note = PayableTitles::noteOf(dm_.ZConnection1, *supplier, t.doc);
    try {
        FiscalNotes::seriesChosen(QStringLiteral("fornecedor"), note.documento, note, t.nfserie,
                                  cod ? tiedSeries(cod, *supplier, t.doc) : std::nullopt);
    } catch (const AppError& e) {
        // Among several séries the choice is "Série"'s; the number of one
        // note alone is what the clerk mends.
        return {note.series.size() > 1 ? kSeriesField : kDocumentField, e.message()};
    }
    return {};
}

// The stored série counts while the supplier is unchanged and nota_da_conta gives the same result
// for the stored and the typed document; otherwise the earlier tie is not kept. It compares with
// the stored row, so update must call it before its UPDATE.
std::optional<QString> PayableEntry::tiedSeries(int cod, int fornecedor, const QString& doc) {
    const QVariant serie = dm_.ZConnection1.scalar(
        QStringLiteral("SELECT nfserie FROM docpagar WHERE cod = ? AND fornecedor = ? AND "
                       "nfserie IS NOT NULL AND nota_da_conta(doc) = nota_da_conta(?)"),
        {cod, fornecedor, doc});
    return serie.isValid() ? std::optional<QString>(serie.toString()) : std::nullopt;
}

// Checks and conversions come before the transaction, so an unreadable text raises before anything
// is written. refusal must precede kindRefusal, which lets a blank kind through. Returns the cod
// that post gives the new row.
int PayableEntry::insert(const PayableTexts& t) {
    if (const FieldRefusal r = refusal(t, true))
        throw AppError(r.message);
    if (const FieldRefusal r = kindRefusal(t.tipo))
        throw AppError(r.message);
    const QString plan = PlanAccountRule(dm_).codeOf(t.plconta);
    // Every text is read before the row is begun; an empty text is no value.
    PayableTitle row;
    row.fornecedor = wholeOrThrow(t.fornecedor);
    row.fixa = t.fixa ? QStringLiteral("S") : QStringLiteral("N");
    // The kind's text starts with its code, in the form load builds, so "01 - BOLETO" is stored as
    // "01".
    row.tipo = textOrNull(t.tipo.left(2));
    row.doc = textOrNull(t.doc);
    row.emissao = dateOrThrow(t.emissao);
    row.vencto = dateOrThrow(t.vencto);
    const PayableNumbers n = numbers(t);
    row.valor = PositiveAmount(kAmountField, t.valor).value;
    row.localcob = textOrNull(t.localcob);
    row.vlrjuros = n.vlrjuros;
    row.percjuros = n.percjuros;
    row.multa = n.multa;
    row.descontopgto = n.descontopgto;
    if (!blankDate(t.pgtoI))
        row.pgtoI = dateOrThrow(t.pgtoI);
    row.plconta = textOrNull(plan);
    if (!t.banco.trimmed().isEmpty())
        row.banco = wholeOrThrow(t.banco);
    row.ag = textOrNull(t.ag);
    if (!t.contaCorrente.trimmed().isEmpty())
        row.contacorrente = wholeOrThrow(t.contaCorrente);
    if (!t.cheque.trimmed().isEmpty())
        row.cheque = wholeOrThrow(t.cheque);
    row.obs = textOrNull(t.obs);
    // One reading of the clock serves both columns; two readings around midnight could pair
    // 23:59:59 with the next day's date.
    const QDateTime now = Clock::now();
    row.Operador = textOrNull(session().userName());
    row.Data_Operacao = now.date();
    row.Hora_Operacao = now.time().toString(RegionalSettings::current().longTimeFormat);
    row.vale = t.vale ? QStringLiteral("S") : QStringLiteral("N");

    // The title and its audit row stand or fall together, and the série is chosen inside the same
    // transaction.
    return RunTransaction(dm_.ZConnection1, [&]() -> int {
        // A title typed with a note's number is that note's, by its series
        // too, from the moment it is written.
        row.nfserie = noteSeriesOf(t, row.fornecedor);
        const int cod = PayableTitles::post(dm_, row);
        auditOf(t, codes::AuditInsertion).writeThroughDataset(dm_);
        return cod;
    });
}

void PayableEntry::update(int cod, const PayableTexts& t) {
    if (const FieldRefusal r = refusal(t))
        throw AppError(r.message);
    if (const FieldRefusal r = kindRefusal(t.tipo))
        throw AppError(r.message);
    const QString plan = PlanAccountRule(dm_).codeOf(t.plconta);
    const PayableNumbers n = numbers(t);
    // Follows the order of the UPDATE's placeholders, with fornecedor first, because the
    // transaction reads it back with first(), and cod last for the WHERE; nfserie is put in front
    // later, which makes 22 values. Blanks differ from insert's: a blank interest is stored as 0
    // and a blank agency as an empty text, not as null.
    const QVariantList values{wholeOrThrow(t.fornecedor),
                              t.tipo.left(2),
                              t.doc,
                              t.fixa ? QStringLiteral("S") : QStringLiteral("N"),
                              dateOrNull(t.emissao),
                              dateOrNull(t.vencto),
                              t.localcob,
                              t.obs,
                              dateOrNull(t.pgtoI),
                              PositiveAmount(kAmountField, t.valor).value,
                              n.vlrjuros.toDouble(),
                              n.percjuros.toDouble(),
                              n.multa.toDouble(),
                              n.descontopgto.toDouble(),
                              plan,
                              t.banco.trimmed().isEmpty() ? 0 : wholeOrThrow(t.banco),
                              t.ag,
                              t.contaCorrente.trimmed().isEmpty() ? 0
                                                                  : wholeOrThrow(t.contaCorrente),
                              t.cheque.trimmed().isEmpty() ? 0 : wholeOrThrow(t.cheque),
                              t.vale ? QStringLiteral("S") : QStringLiteral("N"),
                              cod};
    const AuditRow audit = auditOf(t, codes::AuditChange);
    return RunTransaction(dm_.ZConnection1, [&]() -> void {
        audit.writeThroughDataset(dm_);
        // Tied to the note its supplier and number name now, of the series
        // "Série" shows (loaded with the title's own); a title stays with a
        // cancelled note it is tied to already, but goes to none anew.
        const QVariant nfserie =
            noteSeriesOf(t, values.first(), tiedSeries(cod, values.first().toInt(), t.doc));
        // Settlement columns such as pgto and valorpago are not in the list, nor are the charge
        // snapshots. A changed valor therefore does not reach valoratraso here; PayableCharges
        // recomputes that for open titles.
        dm_.ZConnection1.run(
            QStringLiteral(
                "UPDATE docpagar SET nfserie = ?, fornecedor = ?, tipo = ?, doc = ?, fixa = ?, "
                "emissao = ?, vencto = ?, localcob = ?, obs = ?, pgtoI = ?, valor = ?, "
                "vlrjuros = ?, percjuros = ?, multa = ?, descontopgto = ?, plconta = ?, "
                "banco = ?, ag = ?, contacorrente = ?, cheque = ?, vale = ? WHERE cod = ?"),
            QVariantList{nfserie} + values);
    });
}

// The row is gone afterwards, so the audit keeps what the window showed, with the motive in obs.
// The shared transaction prevents a deletion without its audit row, and an audit row for a
// deletion that failed.
void PayableEntry::remove(int cod, const PayableTexts& shown, const QString& motive) {
    AuditRow audit = auditOf(shown, codes::AuditDeletion);
    audit.obs = motive;
    return RunTransaction(dm_.ZConnection1, [&]() -> void {
        audit.writeThroughDataset(dm_);
        dm_.ZConnection1.run(QStringLiteral("DELETE FROM docpagar WHERE cod = ?"), {cod});
    });
}

// The LEFT JOINs keep a title whose supplier, kind or account no longer exists; those names then
// come out blank. conta and contacorrente are separate columns: the first feeds the settlement
// texts, the second the title's. No title with this cod gives an empty result.
std::optional<LoadedPayable> PayableEntry::load(int cod) {
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT D.*, F.nome AS fornecedor_nome, K.descricao AS tipo_descricao, "
                       "CC.descricao AS conta_descricao, P0.chave AS plconta_chave, "
                       "P1.chave AS plano_chave, P2.chave AS juros_chave "
                       "FROM docpagar D "
                       "LEFT JOIN fornecedores F ON F.codigo = D.fornecedor "
                       "LEFT JOIN formapagto K ON K.codigo = D.tipo "
                       "LEFT JOIN contascorrente CC ON CC.conta = D.conta "
                       "LEFT JOIN planocontas P0 ON P0.codigo = D.plconta "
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
    // A null rate stays blank, while a stored 0 shows as a formatted zero.
    const auto rate = [&](const char* name) {
        const QVariant value = v(name);
        return value.isNull() ? QString() : FormatFloat(QStringLiteral("0.00"), value.toDouble());
    };
    LoadedPayable out;
    out.cod = cod;
    PayableTexts& t = out.title;
    t.fornecedor = text("fornecedor");
    t.fornecedorNome = text("fornecedor_nome");
    t.fixa = text("fixa") == QLatin1String("S");
    // The code goes first because saving takes the text's first two characters. A code no longer
    // in formapagto leaves the kind blank.
    if (!text("tipo").isEmpty() && !v("tipo_descricao").isNull())
        t.tipo = text("tipo") + QStringLiteral(" - ") + text("tipo_descricao");
    t.doc = text("doc");
    // Null means tied to no note. It is tested on the column itself because text() would turn null
    // into an empty text.
    if (!v("nfserie").isNull())
        t.nfserie = FiscalNotes::seriesText(text("nfserie"));
    // A zero or missing date reads as invalid and shows blank.
    t.emissao = TextOfDate(v("emissao").toDate());
    t.vencto = TextOfDate(v("vencto").toDate());
    t.pgtoI = TextOfDate(v("pgtoI").toDate());
    t.valor = moneyOf(v("valor"));
    t.vlrjuros = moneyOf(v("vlrjuros"));
    t.descontopgto = moneyOf(v("descontopgto"));
    t.percjuros = rate("percjuros");
    t.multa = rate("multa");
    t.localcob = text("localcob");
    t.obs = text("obs");
    t.ag = text("ag");
    t.banco = text("banco");
    t.cheque = text("cheque");
    // update stores 0 for a blank account, so a value below 1 goes back to being blank.
    if (v("contacorrente").toInt() >= 1)
        t.contaCorrente = text("contacorrente");
    t.plconta = text("plconta_chave");
    t.vale = text("vale") == QLatin1String("S");
    // These texts are for display: insert and update take the title's texts alone, so a change
    // made here is not saved by them.
    PayableSettlementTexts& s = out.settlement;
    s.conta = text("conta_descricao");
    s.pagtoem = payByItem(text("pagtoem"));
    s.docorigem = text("docorigem");
    s.pgto = TextOfDate(v("pgto").toDate());
    s.planoconta = text("plano_chave");
    s.planojuros = text("juros_chave");
    s.juros = moneyOf(v("juros"));
    s.desconto = moneyOf(v("desconto"));
    s.valorpago = moneyOf(v("valorpago"));
    return out;
}

} // namespace qv
