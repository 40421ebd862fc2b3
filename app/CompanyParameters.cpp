/*
 * Moves the company settings between the parametros table and the texts of a window. Loading turns
 * rates into two-decimal texts and account codes into descriptions; saving goes the other way,
 * resolving accounts and checking rates before a transaction writes the settings and an audit row.
 * Both work on datasets shared through Tdm, so loading and listing accounts move the current row
 * of ContasCorrente, and a save ends by reopening parametros.
 */
#include "app/CompanyParameters.h"
#include "books/AccountLedger.h"
#include "data/AuditRow.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"

namespace qv {

const QString CompanyParameters::kInterestField = QStringLiteral("Juros ( % )");
const QString CompanyParameters::kFineField = QStringLiteral("Multa ( % )");
const QString CompanyParameters::kDiscountField = QStringLiteral("Desc. Max. ( % )");

// The loop stops at the first refused text: if the interest and the discount are both bad, only
// the interest is reported.
FieldRefusal CompanyParameters::refusal(const Texts& typed) {
    // The bank slips charge the first two, and the counter gives the
    // discount: each is a percentage of 0 to 100, as the slips' rates are.
    const std::pair<QString, const QString*> rates[] = {{kInterestField, &typed.juros},
                                                        {kFineField, &typed.multa},
                                                        {kDiscountField, &typed.descMax}};
    for (const auto& [field, text] : rates)
        if (const TypedAmount rate = TypedPercent(field, *text); !rate.accepted())
            return {field, rate.refusal};
    return {};
}

// Two decimals are kept even when zero: 2.5 becomes 2,50 where the decimal separator is a comma.
QString CompanyParameters::formatRate(double value) {
    return FormatFloat(QStringLiteral("0.00"), value);
}

// An already open list is reused as it is, so accounts added since then appear only after a reopen
// such as the one in load.
Query& CompanyParameters::accounts() {
    if (!dm_.ContasCorrente.isActive())
        dm_.reopen(dm_.ContasCorrente);
    return dm_.ContasCorrente;
}

QStringList CompanyParameters::accountDescriptions() {
    Query& list = accounts();
    QStringList out;
    // The walk leaves the shared dataset at its end; a caller that needs a current row must
    // position it again.
    for (list.first(); !list.eof(); list.next())
        out << list.fieldByName(QStringLiteral("descricao")).asString();
    return out;
}

std::optional<QString> CompanyParameters::accountCode(const QString& typed) {
    return AccountLedger(dm_.ZConnection1).codeOf(typed);
}

CompanyParameters::Texts CompanyParameters::load() {
    Query& accounts = dm_.ContasCorrente;
    // The accounts must be open before describe looks codes up in them.
    dm_.reopen(accounts);
    Query& p = dm_.parametros;
    dm_.reopen(p);

    Texts t;
    const Field& juros = p.fieldByName(QStringLiteral("juros1"));
    const Field& multa = p.fieldByName(QStringLiteral("multa1"));
    const Field& desc = p.fieldByName(QStringLiteral("DescMax"));
    // With no settings row, all five texts stay empty.
    if (!p.isEmpty()) {
        // NULL stays an empty text instead of "0.00", but saving that empty text stores 0.
        t.juros = juros.isNull() ? QString() : formatRate(juros.asFloat());
        t.multa = multa.isNull() ? QString() : formatRate(multa.asFloat());
        t.descMax = desc.isNull() ? QString() : formatRate(desc.asFloat());
        auto describe = [&](const QString& code) -> QString {
            if (code.isEmpty() || !accounts.locate(QStringLiteral("conta"), code))
                return QString();
            return accounts.fieldByName(QStringLiteral("descricao")).asString();
        };
        t.contaCaixa = describe(p.fieldByName(QStringLiteral("contacaixa")).asString());
        t.contaBanco = describe(p.fieldByName(QStringLiteral("contabanco")).asString());
    }
    return t;
}

// The checks run in a fixed order: cash account, bank account, then rates. With an unknown cash
// account and a bad rate, the caller gets UnknownCashAccount and no exception.
CompanyParameters::SaveOutcome CompanyParameters::save(const Texts& typed) {
    // An empty list stores an empty code, not NULL.
    QString cash = QStringLiteral("");
    QString bank = QStringLiteral("");
    if (!typed.contaCaixa.isEmpty()) {
        const auto code = accountCode(typed.contaCaixa);
        if (!code)
            return SaveOutcome::UnknownCashAccount;
        cash = *code;
    }
    if (!typed.contaBanco.isEmpty()) {
        const auto code = accountCode(typed.contaBanco);
        if (!code)
            return SaveOutcome::UnknownBankAccount;
        bank = *code;
    }
    if (const FieldRefusal r = refusal(typed))
        throw AppError(r.message);
    // The values can be used without another check because refusal has just accepted the same
    // three texts.
    const double juros = TypedPercent(kInterestField, typed.juros).value;
    const double multa = TypedPercent(kFineField, typed.multa).value;
    const double descMax = TypedPercent(kDiscountField, typed.descMax).value;

    // The settings and their audit row share one transaction, so a failure of the audit write must
    // not leave changed settings without a record.
    RunTransaction(dm_.ZConnection1, [&] {
        Query update(dm_.ZConnection1);
        // The update has no where clause: parametros is treated as a single row of settings.
        update.addSql(QStringLiteral("update parametros set"));
        update.addSql(QStringLiteral("juros1 = :P_juros1,"));
        update.addSql(QStringLiteral("multa1 = :P_multa1,"));
        update.addSql(QStringLiteral("contacaixa = :P_conta,"));
        update.addSql(QStringLiteral("contabanco = :P_contabanco,"));
        update.addSql(QStringLiteral("DescMax = :P_DescMax"));
        // Binding is by position, so these indexes must follow the order of the placeholders
        // above; the discount comes last, after both accounts.
        update.param(0).setAsFloat(juros);
        update.param(1).setAsFloat(multa);
        update.param(2).setAsString(cash);
        update.param(3).setAsString(bank);
        update.param(4).setAsFloat(descMax);
        update.execSql();

        AuditRow audit;
        audit.rotina = AuditRoutine::Parametros;
        audit.operacao = codes::AuditChange;
        // The history keeps the rates as typed, not as stored: an empty fine leaves nothing after
        // "Multa: " although 0 is written.
        audit.historico = QStringLiteral("Desc: ") + typed.descMax + QStringLiteral(" - Juros: ") +
                          typed.juros + QStringLiteral(" - Multa: ") + typed.multa;
        audit.writeThroughDataset(dm_);
    });

    // Every window reads the new values from the shared dataset.
    dm_.reopen(dm_.parametros);
    return SaveOutcome::Saved;
}

} // namespace qv
