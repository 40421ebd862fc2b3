/*
 * Registers current accounts and carries each year's December balance into the next year's
 * opening. The form's texts are checked and converted before a transaction writes the account, its
 * opening balance and an audit row; the dataset is then reopened on the account. For a new year,
 * yearStart() prepares a refusal or a question and startNextYear() does the work. followClosing()
 * then pushes the new balance through later years already opened, until it meets an opening that
 * was typed, which comes back as a question for replaceTypedOpening() to carry out.
 */
#include "treasury/CurrentAccounts.h"
#include "books/AccountLedger.h"
#include "data/AuditRow.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"
#include "routines/FieldTexts.h"
#include "treasury/MonthCalendar.h"

namespace qv {
namespace {

// The caption of the opening balance's field, which its refusal names.
const QString kOpeningField = QStringLiteral("Anterior R$");

// An integer column as the page shows it: 0 when empty, or empty below 1
// for the account number and the accounting code.
QString integerText(const QVariant& v, bool emptyBelowOne = false) {
    // A null converts to 0, so it shows as "0", or as blank with `emptyBelowOne`.
    const int n = v.toInt();
    if (emptyBelowOne && n < 1)
        return QString();
    return QString::number(n);
}

// An integer field typed: no value when empty.
QVariant typedInteger(const QString& text) {
    // The empty value makes insert() leave the field unassigned, whereas typedIntegerOr0() gives
    // change() a 0 to store.
    return text.trimmed().isEmpty() ? QVariant() : QVariant(fields::wholeOrThrow(text));
}

int typedIntegerOr0(const QString& text) {
    return text.trimmed().isEmpty() ? 0 : fields::wholeOrThrow(text);
}

// The text by which the audit rows identify an account.
QString accountHistory(const AccountTexts& t) {
    return t.conta + QLatin1Char(' ') + t.descricao;
}

} // namespace

// January is at index 0.
const QStringList& CurrentAccounts::monthParts() {
    static const QStringList parts{
        QStringLiteral("Jan"), QStringLiteral("Fev"), QStringLiteral("Mar"), QStringLiteral("Abr"),
        QStringLiteral("Mai"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Ago"),
        QStringLiteral("Set"), QStringLiteral("Out"), QStringLiteral("Nov"), QStringLiteral("Dez")};
    return parts;
}

// Reopening reloads the table and loses the position, hence the search afterwards; without a code
// no search is made.
void CurrentAccounts::open(const QString& conta) {
    Tdm::reopenOn(dm_.ContasCorrente, {QStringLiteral("select * from contascorrente")});
    if (!conta.isEmpty())
        dm_.ContasCorrente.locate(QStringLiteral("conta"), conta);
}

// Reads the row the dataset stands on. `SaldoAnt` is not filled here, as it belongs to a year and
// comes from yearBalances().
AccountTexts CurrentAccounts::current() {
    AccountTexts t;
    Query& q = dm_.ContasCorrente;
    // A closed or empty dataset gives blank texts.
    if (!q.isActive() || q.isEmpty())
        return t;
    const auto value = [&q](const char* name) {
        return q.fieldByName(QLatin1String(name)).value();
    };
    t.conta = value("conta").toString();
    t.descricao = value("descricao").toString();
    t.carteira = integerText(value("carteira"));
    // Read as a double, because the int used by integerText() cannot hold a number above
    // 2147483647.
    t.N_Numero = FloatToStr(value("N_Numero").toDouble());
    t.convenio = integerText(value("convenio"));
    t.banco = integerText(value("banco"));
    t.agencia = integerText(value("agencia"));
    t.agenciad = value("agenciad").toString();
    t.contacorrente = integerText(value("contacorrente"), true);
    t.contacorrented = value("contacorrented").toString();
    t.AgenciaCC = value("AgenciaCC").toString();
    t.agenciaccd = value("agenciaccd").toString();
    t.pathretorno = value("pathretorno").toString();
    t.contacontabil = integerText(value("contacontabil"), true);
    return t;
}

bool CurrentAccounts::exists(const QString& conta) {
    return AccountLedger(dm_.ZConnection1).nameOf(conta).has_value();
}

YearBalances CurrentAccounts::yearBalances(const QString& conta, const QString& ano) {
    AccountLedger::YearRow row;
    // A year that is not a whole number skips the query and leaves the row as constructed.
    if (const auto year = fields::wholeNumber(ano))
        row = AccountLedger(dm_.ZConnection1).yearRow(conta, *year);
    YearBalances b;
    // A year whose opening was never typed nor carried shows it empty, so
    // that saving the account does not store 0 as its opening.
    b.SaldoAnt = row.found && !row.opened ? QString() : FormatMoney(row.SaldoAnt);
    // The arrays count months from 0 and balanceAfter() from 1.
    for (int m = 0; m < 12; ++m) {
        b.entradas[m] = FormatMoney(row.cred[m]);
        b.saidas[m] = FormatMoney(row.deb[m]);
        b.saldos[m] = FormatMoney(row.balanceAfter(m + 1));
    }
    return b;
}

// Reports the first empty field, the code before the description. An empty result means no
// refusal, which lets insert() and change() test it as a condition.
FieldRefusal CurrentAccounts::refusal(const AccountTexts& t) {
    if (t.conta.trimmed().isEmpty())
        return {accountField(), fields::fillIn(accountField())};
    if (t.descricao.trimmed().isEmpty())
        return {descriptionField(), fields::fillIn(descriptionField())};
    return {};
}

CurrentAccounts::Outcome CurrentAccounts::insert(const AccountTexts& t, const QString& ano) {
    if (const FieldRefusal r = refusal(t))
        throw AppError(r.message);
    // A taken code is returned as an outcome for the caller to handle, while bad input throws.
    if (exists(t.conta))
        return Outcome::Duplicate;
    // Every number is read before anything is written.
    const QVariant carteira = typedInteger(t.carteira), convenio = typedInteger(t.convenio),
                   banco = typedInteger(t.banco), agencia = typedInteger(t.agencia),
                   contacorrente = typedInteger(t.contacorrente),
                   contacontabil = typedInteger(t.contacontabil);
    // A blank number stays null here and the field is left unassigned; change() stores 0 for it.
    const QVariant nossoNumero = t.N_Numero.trimmed().isEmpty()
                                     ? QVariant()
                                     : QVariant(fields::plainNumberOrThrow(t.N_Numero));
    const bool opening = !t.SaldoAnt.trimmed().isEmpty();
    const double saldoAnt = ReadTypedBalanceOr0(kOpeningField, t.SaldoAnt);
    // The year is read only when an opening was typed, so without one an unreadable year does not
    // stop the insert.
    const int year = opening ? fields::wholeOrThrow(ano) : 0;

    // The account, its opening and its audit row share one transaction, so they are kept or undone
    // together.
    RunTransaction(dm_.ZConnection1, [&] {
        Query& q = dm_.ContasCorrente;
        dm_.startInsert(q);
        try {
            // Skips nulls, while the text setter below assigns even an empty string.
            const auto set = [&q](const char* name, const QVariant& v) {
                if (!v.isNull())
                    q.fieldByName(QLatin1String(name)).setValue(v);
            };
            const auto text = [&q](const char* name, const QString& v) {
                q.fieldByName(QLatin1String(name)).setAsString(v);
            };
            text("conta", t.conta);
            text("descricao", t.descricao);
            text("agenciad", t.agenciad);
            text("contacorrented", t.contacorrented);
            text("AgenciaCC", t.AgenciaCC);
            text("agenciaccd", t.agenciaccd);
            text("pathretorno", t.pathretorno);
            set("carteira", carteira);
            set("convenio", convenio);
            set("banco", banco);
            set("agencia", agencia);
            set("contacorrente", contacorrente);
            set("contacontabil", contacontabil);
            set("N_Numero", nossoNumero);
            q.post();
        } catch (...) {
            // The dataset belongs to the data module and outlives this call, so the half-filled
            // record is dropped before the error goes on. Once closed, it makes current() return
            // blank texts until open() runs again.
            q.cancel();
            q.close();
            throw;
        }
        if (opening)
            // A year row the code already had (a deleted account's) takes the
            // balance typed.
            AccountLedger(dm_.ZConnection1).setOpeningBalance(t.conta, year, saldoAnt, true);
        AuditRow::of(AuditRoutine::ContasCorrente, codes::AuditInsertion, accountHistory(t))
            .writeThroughDataset(dm_);
    });
    // Reopened after the transaction, so the dataset is reloaded and stands on the new account.
    open(t.conta);
    return Outcome::Saved;
}

void CurrentAccounts::change(const AccountTexts& t, const QString& ano) {
    if (const FieldRefusal r = refusal(t))
        throw AppError(r.message);
    // The order must match the placeholders of the update: thirteen columns, then the code for the
    // where clause. The code itself is therefore never changed here. The conversions run before
    // the transaction, so a bad number throws with nothing written.
    const QVariantList values{
        t.descricao,
        typedIntegerOr0(t.carteira),
        t.N_Numero.trimmed().isEmpty() ? 0.0 : fields::plainNumberOrThrow(t.N_Numero),
        typedIntegerOr0(t.convenio),
        typedIntegerOr0(t.banco),
        typedIntegerOr0(t.agencia),
        t.agenciad,
        typedIntegerOr0(t.contacorrente),
        t.contacorrented,
        t.AgenciaCC,
        t.pathretorno,
        typedIntegerOr0(t.contacontabil),
        t.agenciaccd,
        t.conta};
    // A blank opening leaves the ledger alone; it does not reset the balance to 0.
    const bool opening = !t.SaldoAnt.trimmed().isEmpty();
    const double saldoAnt = ReadTypedBalanceOr0(kOpeningField, t.SaldoAnt);
    const int year = opening ? fields::wholeOrThrow(ano) : 0;

    RunTransaction(dm_.ZConnection1, [&] {
        dm_.ZConnection1.run(
            QStringLiteral("update contascorrente set descricao = ?, carteira = ?, N_Numero = ?, "
                           "convenio = ?, banco = ?, agencia = ?, agenciad = ?, contacorrente = ?, "
                           "contacorrented = ?, AgenciaCC = ?, pathretorno = ?, contacontabil = ?, "
                           "AgenciaCCD = ? where conta = ?"),
            values);
        // A year without a row shows an opening of 0,00: another figure
        // typed there is the clerk's and makes the row; the 0,00 shown,
        // saved with the account, makes none.
        if (opening)
            AccountLedger(dm_.ZConnection1)
                .setOpeningBalance(t.conta, year, saldoAnt,
                                   !AccountLedger::sameBalance(saldoAnt, 0.0));
        AuditRow::of(AuditRoutine::ContasCorrente, codes::AuditChange, accountHistory(t))
            .writeThroughDataset(dm_);
    });
    open(t.conta);
}

void CurrentAccounts::remove(const AccountTexts& shown) {
    RunTransaction(dm_.ZConnection1, [&] {
        // The history comes from the texts on screen, not from the row, and shares the delete's
        // transaction.
        AuditRow::of(AuditRoutine::ContasCorrente, codes::AuditDeletion, accountHistory(shown))
            .writeThroughDataset(dm_);
        // This method deletes nothing else. Year rows may therefore remain under the code, a case
        // insert() allows for when it sets the opening.
        dm_.ZConnection1.run(QStringLiteral("delete from ContasCorrente where conta = ?"),
                             {shown.conta});
    });
    // No code is given, since the account is gone.
    open();
}

namespace {

// Logged as an insertion in the accounts routine. It opens no transaction of its own, so callers
// run it next to the carry it records.
void auditYearStart(Tdm& dm, const QString& conta) {
    AuditRow::of(AuditRoutine::ContasCorrente, codes::AuditInsertion,
                 conta + QStringLiteral(" - Inicio do Novo Ano Contábil"))
        .writeThroughDataset(dm);
}

} // namespace

QString CurrentAccounts::yearNotEndedMessage(int year, int currentYear) {
    QString text = QStringLiteral("O ano de %1 ainda não terminou: o exercício de %2 só pode ser "
                                  "iniciado a partir de 01/01/%2. Nada foi alterado.")
                       .arg(year)
                       .arg(year + 1);
    // If 2024 is still running, the clerk may have meant to open 2024 itself, so the text adds
    // that 2023 is the year to choose. A future year gets the first sentence alone.
    if (year == currentYear)
        text += QStringLiteral("\nPara iniciar o ano de %1, escolha o ano %2 e use \"Iniciar "
                               "Exercicio\".")
                    .arg(year)
                    .arg(year - 1);
    return text;
}

// `ano` is the year that receives the opening, so the December quoted is that of `ano - 1`. The
// values go in with a single arg() call, so a percent sign inside the account code is not taken
// for a placeholder.
QString CurrentAccounts::typedOpeningQuestion(const OpeningToConfirm& o) {
    return QStringLiteral("O Saldo Anterior de %1 na conta %2 foi digitado: %3. O Saldo Final de "
                          "Dezembro de %4 agora é %5.\nSubstituir o Saldo Anterior de %1 por "
                          "%5?")
        .arg(QString::number(o.ano), o.conta, FormatMoney(o.typed), QString::number(o.ano - 1),
             FormatMoney(o.closing));
}

namespace {

// Months by name, a run of three or more as its ends: "Janeiro a Março,
// Junho e Dezembro".
QString monthNames(const QList<int>& months) {
    QStringList items;
    for (int i = 0; i < months.size();) {
        int j = i;
        // Extends the run while months follow one another, which relies on the list being in
        // ascending order.
        while (j + 1 < months.size() && months[j + 1] == months[j] + 1)
            ++j;
        const QString first = MonthCalendar::names().at(months[i] - 1);
        // A difference of 2 means three months, such as 1, 2, 3. Two neighbours, such as 6 and 7,
        // are named one by one.
        if (j - i >= 2) {
            items << first + QStringLiteral(" a ") + MonthCalendar::names().at(months[j] - 1);
        } else {
            for (int k = i; k <= j; ++k)
                items << MonthCalendar::names().at(months[k] - 1);
        }
        // Continues after the run, so no month is named twice.
        i = j + 1;
    }
    // One item needs no joining word, and an empty list gives an empty text.
    if (items.size() < 2)
        return items.join(QString());
    const QString last = items.takeLast();
    return items.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
}

} // namespace

QString CurrentAccounts::monthsBehindText(const QString& conta, int year,
                                          const QList<int>& unprocessed,
                                          const QList<int>& changed) {
    // The total decides the number of the closing words, while each part agrees with its own list.
    // One unprocessed and one changed month give two singular parts and a plural ending.
    const int count = unprocessed.size() + changed.size();
    if (count == 0)
        return QString();
    const QString of = QStringLiteral(" de ") + QString::number(year);
    QStringList parts;
    if (!unprocessed.isEmpty())
        parts << monthNames(unprocessed) + of +
                     (unprocessed.size() == 1 ? QStringLiteral(" ainda não foi processado")
                                              : QStringLiteral(" ainda não foram processados"));
    if (!changed.isEmpty())
        parts << monthNames(changed) + of +
                     (changed.size() == 1 ? QStringLiteral(" mudou depois de processado")
                                          : QStringLiteral(" mudaram depois de processados"));
    // Ends in a line break because yearStart() puts its question straight after it.
    return parts.join(QStringLiteral(" e ")) + QStringLiteral(" na conta ") + conta +
           (count == 1 ? QStringLiteral(": ele será processado agora.\n")
                       : QStringLiteral(": eles serão processados agora, em ordem.\n"));
}

// For 2023 the text says to start 2023 before 2024, by choosing 2022.
QString CurrentAccounts::yearOpeningMissingMessage(const QString& conta, int year) {
    const QString before = QString::number(year - 1);
    return QStringLiteral("Inicie o ano de %1 na conta %2 antes de iniciar o de %3: o Saldo Final "
                          "de Dezembro de %4 ainda não é o Saldo Anterior de %1.\n"
                          "Escolha o ano %4 e use \"Iniciar Exercicio\". Nada foi alterado.")
        .arg(QString::number(year), conta, QString::number(year + 1), before);
}

QString CurrentAccounts::openingMissingRefusal(const QString& conta, int year) {
    // The processing's own test of a year whose opening is still to come
    // from the year before: December of a year that never got its opening
    // is not the account's balance.
    const AccountLedger::YearTurn turn = AccountLedger(dm_.ZConnection1).pendingYearTurn(year);
    // Being in either list is enough to refuse.
    if (!turn.open.contains(conta) && !turn.closed.contains(conta))
        return QString();
    return yearOpeningMissingMessage(conta, year);
}

// Fills either `refusal` or `question`, never both. The year is tested first, as that needs no
// query, then the missing opening, and last the months behind, which shape the question.
YearStart CurrentAccounts::yearStart(const QString& conta, const QString& ano) {
    YearStart s;
    s.closes = fields::wholeOrThrow(ano);
    s.opens = s.closes + 1;
    const int currentYear = Clock::today().year();
    if (s.closes >= currentYear) {
        s.refusal = yearNotEndedMessage(s.closes, currentYear);
        return s;
    }
    s.refusal =
        RunTransaction(dm_.ZConnection1, [&] { return openingMissingRefusal(conta, s.closes); });
    if (!s.refusal.isEmpty())
        return s;
    // These lists only inform the clerk; the months are processed later, in startNextYear().
    const AccountLedger::MonthsBehind behind =
        AccountLedger(dm_.ZConnection1).monthsBehind(conta, s.closes);
    s.unprocessed = behind.unprocessed;
    s.changed = behind.changed;
    s.question = monthsBehindText(conta, s.closes, s.unprocessed, s.changed) +
                 QStringLiteral("Ao realizar esse procedimento o Saldo Final de Dezembro de %1 "
                                "será o Saldo Anterior de %2, possibilitando o inicio de um novo "
                                "ano contábil. Confirma Procedimento?")
                     .arg(QString::number(s.closes), QString::number(s.opens));
    return s;
}

CurrentAccounts::Carry CurrentAccounts::startNextYear(const QString& conta, const QString& ano) {
    // Repeats the refusals of yearStart() as errors, so it does not depend on that having been
    // called, nor on its answer still holding.
    const int year = fields::wholeOrThrow(ano);
    // A year still running has no December balance to carry.
    const int currentYear = Clock::today().year();
    if (year >= currentYear)
        throw AppError(yearNotEndedMessage(year, currentYear));
    return RunTransaction(dm_.ZConnection1, [&]() -> Carry {
        // Thrown inside the transaction and before any month is processed.
        if (const QString refusal = openingMissingRefusal(conta, year); !refusal.isEmpty())
            throw AppError(refusal);
        AccountLedger ledger(dm_.ZConnection1);
        // December's balance is the year's real one only when every month
        // holds its movements as they stand.
        ledger.processMonthsBehind(conta, year);
        Carry carry;
        // An opening the clerk typed is not replaced here: the clerk is
        // asked, with both figures, as the processing asks.
        const AccountLedger::YearRow next = ledger.yearRow(conta, year + 1);
        // Opened but not carried means a typed opening. If it equals December's balance there is
        // nothing to ask and `toConfirm` stays empty; either way the method returns without
        // carrying, though the months behind have been processed.
        if (next.opened && !next.carried) {
            carry.december = ledger.yearRow(conta, year).closing();
            if (!AccountLedger::sameBalance(carry.december, next.SaldoAnt))
                carry.toConfirm = {
                    OpeningToConfirm{conta, year + 1, next.SaldoAnt, carry.december}};
            return carry;
        }
        // The carry may change an opening that later years already rest on, so followClosing()
        // goes on from the year just opened.
        carry.december = ledger.startNextYear(conta, year);
        auditYearStart(dm_, conta);
        carry.toConfirm = followClosing(conta, year + 1);
        return carry;
    });
}

// Takes the year whose December may have moved and compares it with the next year's opening. It
// starts no transaction, while startNextYear() and replaceTypedOpening() call it inside theirs.
// The list holds at most one question, because the walk stops at the first typed opening that
// differs.
QList<OpeningToConfirm> CurrentAccounts::followClosing(const QString& conta, int year,
                                                       std::optional<double> closingBefore) {
    AccountLedger ledger(dm_.ZConnection1);
    // Only a year that has ended has a December balance: the year still
    // running (and any after it) is never carried, nor offered to replace a
    // typed opening, whatever rows the years after it hold.
    const int running = Clock::today().year();
    // `closingBefore` describes the first year only, so it is cleared on each step. If 2025 is
    // running and the walk starts at 2022, it can carry into 2023, 2024 and 2025, and ends when
    // `year` reaches 2025.
    for (;; ++year, closingBefore.reset()) {
        if (year >= running)
            return {};
        // A next year without an opening ends the walk; this method does not start one.
        const AccountLedger::YearRow next = ledger.yearRow(conta, year + 1);
        if (!next.opened)
            return {};
        // The opening follows December's real balance, never one that
        // leaves out a month behind the cash book.
        ledger.processMonthsBehind(conta, year);
        const double closing = ledger.yearRow(conta, year).closing();
        // An opening that already agrees leaves the later years as they were, so the walk can
        // stop.
        if (AccountLedger::sameBalance(closing, next.SaldoAnt))
            return {};
        // With a typed opening of 450 and a December that was 500 before and still is, nothing is
        // asked. If December is now 520, the question is returned. Without `closingBefore`, any
        // difference asks.
        if (!next.carried) {
            // The clerk's own figure stands unless the balance it differs
            // from has just moved.
            if (closingBefore && AccountLedger::sameBalance(*closingBefore, closing))
                return {};
            return {OpeningToConfirm{conta, year + 1, next.SaldoAnt, closing}};
        }
        // The new opening moves this next year's own December, which the following step examines.
        ledger.startNextYear(conta, year);
        auditYearStart(dm_, conta);
    }
}

// Runs once the clerk has agreed to the replacement. `o.ano` is the year that receives the
// opening, so the months processed and the balance carried are those of the year before.
QList<OpeningToConfirm> CurrentAccounts::replaceTypedOpening(const OpeningToConfirm& o) {
    return RunTransaction(dm_.ZConnection1, [&]() -> QList<OpeningToConfirm> {
        AccountLedger ledger(dm_.ZConnection1);
        // Processed again before the carry, so the opening takes December's balance as it stands
        // now, not the figure quoted in `o.closing`.
        ledger.processMonthsBehind(o.conta, o.ano - 1);
        ledger.startNextYear(o.conta, o.ano - 1);
        auditYearStart(dm_, o.conta);
        // A later year may hold another typed opening, so the result can be a new question that
        // the caller has to put in turn.
        return followClosing(o.conta, o.ano);
    });
}

} // namespace qv
