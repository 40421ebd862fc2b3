/*
 * Keeps the payables that hang on a fiscal note: lists them, offers the kinds and plan accounts to
 * choose from, proposes the next document number, and inserts, loads or deletes one instalment.
 * The link to the note rests on the payable's document beginning with the note's number, so adding
 * checks both the number and the document before it writes. Adding returns a refusal as text, and
 * an empty text means the row was written. Insertion and deletion each write their audit row
 * first, in the same transaction as the payable.
 */
#include "stock/NotePayables.h"
#include "books/PayableTitles.h"
#include "books/PlanAccountRule.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/PaymentKinds.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/db/Query.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"
#include "routines/AmountBounds.h"
#include "routines/FieldTexts.h"
#include "stock/FiscalNoteCascade.h"
#include "stock/NoteItems.h"

#include <QSqlQuery>
#include <algorithm>

namespace qv {

namespace {

// The caption of the instalment's amount field, which the refusals name.
const QString kAmountField = QStringLiteral("Valor R$");
const QString kKindField = QStringLiteral("Tipo");

// A NULL date gives an empty text, as an invalid QDate formats to nothing.
QString dateText(const QVariant& v) {
    return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

void NotePayables::list(Query& q, const FiscalNoteKey& note) {
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("select F.nome, D.doc, D.emissao, D.vencto, D.valor,"));
    q.addSql(QStringLiteral("D.tipo, D.localcob, D.cod, D.atraso, D.valoratraso, D.juros1, "
                            "D.multa1,"));
    q.addSql(QStringLiteral("D.pgto, D.obs, D.valorpago, D.percjuros, D.multa, D.juros, "
                            "D.desconto, D.Autorizado, D.DataAutorizacao, D.AutorizadoPor"));
    q.addSql(QStringLiteral("from fornecedores F, docpagar D"));
    // This is an inner join: a payable whose supplier code is not in fornecedores does not appear
    // in the list.
    q.addSql(QStringLiteral("where (D.fornecedor=F.codigo)"));
    FiscalNoteCascade::payablesOf(note, QStringLiteral("D.")).addTo(q, QStringLiteral("titulo"), 0);
    // Has to come after the note's condition, which still belongs to the WHERE clause.
    q.addSql(QStringLiteral("order by D.vencto"));
    q.setDisplayFormat(QStringLiteral("valor"), MoneyPicture());
    q.open();
}

QStringList NotePayables::kindTexts() {
    QStringList kinds;
    QSqlQuery q = dm_.ZConnection1.run(QStringLiteral("SELECT codigo, descricao FROM formapagto"));
    while (q.next())
        kinds << q.value(0).toString() + QStringLiteral(" - ") + q.value(1).toString();
    // The order is that of text, not of numbers: a code 10 comes before a code 2.
    kinds.sort();
    return kinds;
}

QStringList NotePayables::planKeys() {
    QStringList keys = PlanAccountRule(dm_).keys();
    keys.sort();
    return keys;
}

// A blank kind passes here; add() refuses it earlier, as a field not filled in.
FieldRefusal NotePayables::kindRefusal(const QString& kindText) {
    if (kindText.trimmed().isEmpty() || PaymentKinds::exists(dm_.ZConnection1, kindText))
        return {};
    return {kKindField, kKindField + QStringLiteral(": ") + PaymentKinds::kUnknown};
}

// For number "810" and the documents "810-001", "810-007", "810-A" and "8101-009", the stem is
// "810-", the highest instalment is 7 and the result is "810-008". Gaps are not filled, and
// "8101-009" is skipped because the dash belongs to the stem. Letter case is ignored, so
// "810a-002" counts for note "810A".
QString NotePayables::nextDocument(const QString& number, const QStringList& docs) {
    const QString stem = number + QLatin1Char('-');
    qulonglong highest = 0;
    for (const QString& doc : docs) {
        if (!doc.startsWith(stem, Qt::CaseInsensitive))
            continue;
        bool whole = false;
        const qulonglong instalment = doc.mid(stem.size()).toULongLong(&whole);
        // The conversion also accepts a leading sign or space, as in "+5", and the digit test
        // drops those. It runs only when the conversion succeeded, so there is a first character
        // to look at.
        if (whole && doc.mid(stem.size()).at(0).isDigit())
            highest = std::max(highest, instalment);
    }
    // Three is a minimum width: 1 gives "001", while 1000 keeps its four digits.
    return stem + QStringLiteral("%1").arg(highest + 1, 3, 10, QLatin1Char('0'));
}

QString NotePayables::nextDocument(const FiscalNoteKey& note) {
    if (!FiscalNotes::numberRefusal(note.documento).isEmpty())
        return QString();
    const BoundCondition own = FiscalNoteCascade::payablesOf(note);
    QSqlQuery q = dm_.ZConnection1.run(QStringLiteral("SELECT doc FROM docpagar WHERE ") + own.sql,
                                       own.values);
    QStringList docs;
    while (q.next())
        docs << q.value(0).toString();
    return nextDocument(note.documento, docs);
}

QString NotePayables::add(const LoadedNoteRef& note, const InstalmentTexts& t) {
    if (t.tipo.trimmed().isEmpty() || t.doc.trimmed().isEmpty() || fields::blankDate(t.vencto) ||
        t.valor.trimmed().isEmpty())
        return QStringLiteral("Campos não preenchidos");
    if (const FieldRefusal r = kindRefusal(t.tipo))
        return r.message;
    // The note's list, its deletion and cancellation find its payables by
    // the number their document begins with: one of another number would
    // be written and never seen again on this tab.
    const QString number = note.key.documento;
    if (NoteItems::issued(dm_.ZConnection1, note.key))
        return NoteItems::issuedRefusal(number);
    // Must stay ahead of the document test below, whose message quotes nextDocument() as its
    // example: for a number refused here that proposal is empty.
    if (!FiscalNotes::numberRefusal(number).isEmpty())
        return QStringLiteral("Documento: a Nota Fiscal %1 não pode ter títulos, porque seu "
                              "número tem outros caracteres além de letras e dígitos.")
            .arg(number);
    if (!PayableTitles::namesNote(dm_.ZConnection1, t.doc, number))
        return QStringLiteral("Documento: o título da Nota Fiscal %1 começa pelo número dela, "
                              "como %2.")
            .arg(number, nextDocument(note.key));
    // The emission date is optional. A blank one becomes an invalid QDate, so the test has to ask
    // for blankness again to tell it from a filled date that cannot be read.
    const QDate vencto = DateOfText(t.vencto);
    const QDate emissao = fields::blankDate(t.emissao) ? QDate() : DateOfText(t.emissao);
    if (!vencto.isValid() || (!fields::blankDate(t.emissao) && !emissao.isValid()))
        return QStringLiteral("Data Inválida!");
    PlanAccountRule plan(dm_);
    QString planCode;
    if (!t.plconta.trimmed().isEmpty()) {
        // The account is checked before its code is looked up; a blank one skips both and leaves
        // the title's plconta unset.
        const PlanAccountRule::Check check = plan.check(t.plconta);
        if (check != PlanAccountRule::Check::Accepted)
            return PlanAccountRule::message(check);
        planCode = plan.codeOf(t.plconta);
    }
    // Throws on a text that is no value, still before the transaction, so nothing has been written
    // by then.
    const double valor = ReadTypedMoney(kAmountField, t.valor);
    // Read once, so that the operation's date and time belong to the same moment even around
    // midnight.
    const QDateTime now = Clock::now();

    PayableTitle title;
    title.fornecedor = note.key.favorecido;
    title.fixa = QStringLiteral("N");
    // The typed kind is "CODE - DESCRIPTION"; the title stores the code alone.
    title.tipo = CodeSets::codeOfText(t.tipo);
    title.doc = t.doc;
    title.localcob = fields::textOrNull(t.localcob);
    if (!planCode.isEmpty())
        title.plconta = planCode;
    if (emissao.isValid())
        title.emissao = emissao;
    title.vencto = vencto;
    title.valor = valor;
    title.Operador = session().userName();
    title.Data_Operacao = now.date();
    title.Hora_Operacao = now.time().toString(RegionalSettings::current().longTimeFormat);
    title.nfserie = FiscalNoteCascade::seriesOf(note.key);

    return RunTransaction(dm_.ZConnection1, [&]() -> QString {
        AuditRow::of(AuditRoutine::DocPagar, codes::AuditInsertion,
                     t.doc + QLatin1Char(' ') + note.partyName, note.key.favorecido, QString(),
                     valor)
            .writeThroughDataset(dm_);
        PayableTitles::insert(dm_.ZConnection1, {title});
        return QString();
    });
}

std::optional<LoadedNotePayable> NotePayables::load(int cod) {
    // The left join keeps a payable whose kind is not in formapagto: a code "07" without a match
    // loads as "07 - ", with no description. No row for the code gives nothing.
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT D.tipo, F.descricao, D.doc, D.emissao, D.vencto, D.valor FROM "
                       "docpagar D LEFT JOIN formapagto F ON F.codigo = D.tipo WHERE D.cod = ?"),
        {cod});
    if (!q.next())
        return std::nullopt;
    LoadedNotePayable p;
    p.cod = cod;
    if (!q.value(0).toString().isEmpty())
        p.tipo = q.value(0).toString() + QStringLiteral(" - ") + q.value(1).toString();
    p.doc = q.value(2).toString();
    p.emissao = dateText(q.value(3));
    p.vencto = dateText(q.value(4));
    p.valor = fields::moneyOf(q.value(5));
    return p;
}

// The row is deleted by `cod` alone. The document and value passed in serve only the audit row, so
// the caller has to pass those of the same payable. The value is read before the transaction
// starts.
void NotePayables::remove(const LoadedNoteRef& note, int cod, const QString& doc,
                          const QString& valor) {
    const double value = ReadTypedNumberOr0(kAmountField, valor);
    return RunTransaction(dm_.ZConnection1, [&]() -> void {
        AuditRow::of(AuditRoutine::DocPagar, codes::AuditDeletion,
                     doc + QLatin1Char(' ') + note.partyName, note.key.favorecido, QString(), value)
            .writeThroughDataset(dm_);
        dm_.ZConnection1.run(QStringLiteral("DELETE FROM docpagar WHERE cod = ?"), {cod});
    });
}

} // namespace qv
