/*
 * Issues bank slips in two passes inside one transaction, then supplies the rows that print them.
 * issue() locks the account row, builds a slip for each open title of the selection while counting
 * the number up, and only then writes titles, audit rows and the account's new next number.
 * openPrintRows() uses the same selectionCondition(), so the period or document chosen for issuing
 * selects in the same way for printing. The remaining methods are short reads and one write of
 * shop and account data through the connection in dm_.
 */
#include "receivables/SlipIssue.h"
#include "books/AccountLedger.h"

#include "data/AuditRow.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/LikePattern.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "receivables/BradescoSlip.h"

#include <QSqlQuery>
#include <cmath>
#include <vector>

namespace qv {
namespace {

// The selection's condition on the titles aliased `D`, with its values.
QString selectionCondition(const SlipIssue::Selection& s, QVariantList& values) {
    // A document beginning wins over everything else: the period and the client are then ignored.
    // "12" finds 12, 123 and 12/1. The typed text is escaped with '!', so a percent sign in it
    // stays an ordinary character.
    if (!s.doc.isEmpty()) {
        values << LikeEscaped(s.doc) + QLatin1Char('%');
        return QStringLiteral(" AND D.doc LIKE ? ESCAPE '!'");
    }
    // Values are appended in the order of their question marks, after those the caller has already
    // put in the list. Both callers put the account first, so this condition must come after the
    // account's placeholder in their SQL.
    values << s.first << s.last;
    QString sql = QStringLiteral(" AND D.emissao BETWEEN ? AND ?");
    if (s.client) {
        values << *s.client;
        sql += QStringLiteral(" AND D.cliente = ?");
    }
    return sql;
}

// What the writing pass needs of a title once the reading pass has built its slip.
struct Title {
    int cod;
    QVariant cliente;
    QString doc;
    double liquido;
    BradescoSlip::Slip slip;
};

} // namespace

SlipIssue::SlipIssue(Tdm& dm) : dm_(dm) {}

// All working state lives inside the lambda, so a repeated run would begin again from freshly read
// rows. The returned count is the number of titles updated.
int SlipIssue::issue(const QString& conta, const Selection& selection, const QString& batchTime) {
    Connection& c = dm_.ZConnection1;
    return RunTransaction(c, [&]() -> int {
        QSqlQuery acc =
            c.run(QStringLiteral("SELECT descricao, carteira, N_Numero, agencia, agenciad, "
                                 "contacorrente, contacorrented FROM contascorrente "
                                 "WHERE conta = ? FOR UPDATE"),
                  {conta});
        // An unknown account and one with another description get the same refusal, before any
        // title is read.
        if (!acc.next() || acc.value(0).toString() != QLatin1String(kBankAccount))
            throw AppError(QStringLiteral("Boletos somente para a conta BRADESCO"));
        const BradescoSlip::Account account{acc.value(1).toInt(), acc.value(3).toInt(),
                                            acc.value(4).toString(), acc.value(5).toLongLong(),
                                            acc.value(6).toString()};
        // The number is read as a double and rounded to the nearest integer; a null column gives
        // 0.
        const qint64 first = static_cast<qint64>(std::llround(acc.value(2).toDouble()));

        const QDateTime now = Clock::now();
        QVariantList values{conta};
        // The barcode test keeps titles already issued from getting a second number, and FOR
        // UPDATE holds the selected ones until the transaction ends. Ordering by cod fixes which
        // title gets which number.
        const QString sql =
            QStringLiteral("SELECT D.cod, D.cliente, D.vencto, D.liquido, D.doc "
                           "FROM docreceber D WHERE D.pgto IS NULL AND D.localcob = ? "
                           "AND D.Codbarra IS NULL") +
            selectionCondition(selection, values) + QStringLiteral(" ORDER BY D.cod FOR UPDATE");
        QSqlQuery rows = c.run(sql, values);
        std::vector<Title> titles;
        // Holds the next free number throughout. Starting at 100 with three titles, the slips get
        // 100, 101 and 102, and 103 is stored at the end.
        qint64 number = first;
        while (rows.next()) {
            const auto built = BradescoSlip::build(account, number, rows.value(2).toDate(),
                                                   rows.value(3).toDouble());
            // The document number goes into the message so that the clerk can find the title that
            // stopped the batch.
            if (!built.slip)
                throw AppError(built.error + QStringLiteral(" (documento ") +
                               rows.value(4).toString() + QLatin1Char(')'));
            titles.push_back({rows.value(0).toInt(), rows.value(1), rows.value(4).toString(),
                              rows.value(3).toDouble(), *built.slip});
            ++number;
        }
        // With nothing to issue the account's number is left as it was and no audit row is
        // written.
        if (titles.empty())
            return 0;

        const Rates r = rates();
        const double multa = r.multa;
        const double juros = r.juros;
        for (const Title& t : titles) {
            // The charges are stored as money, not percentages. A net value of 300.00 with a 2%
            // fine and 3% a month gives CalMulta 6.00 and CalJuros 0.30 a day. TFrmBoletoBancario
            // repeats this arithmetic for the printed instruction, so the two must change
            // together.
            c.run(QStringLiteral("UPDATE docreceber SET AgenciaCC = ?, N_Numero = ?, Codbarra = ?, "
                                 "LinhaDigitada = ?, CalMulta = ?, CalJuros = ? WHERE cod = ?"),
                  {t.slip.agenciaCC, t.slip.nossoNumero, t.slip.codbarra, t.slip.linhaDigitada,
                   t.liquido * multa / 100.0, juros * t.liquido / 100.0 / 30.0, t.cod});
            AuditRow audit;
            audit.rotina = AuditRoutine::DocReceber;
            audit.operacao = codes::AuditInsertion;
            audit.data = now.date();
            audit.hora = batchTime;
            audit.historico =
                QStringLiteral("N:") + t.slip.nossoNumero + QStringLiteral(" - ") + t.slip.codbarra;
            audit.favorecido = t.cliente;
            audit.valor = t.liquido;
            audit.obs = t.slip.linhaDigitada;
            audit.writeThroughProcedure(dm_);
        }
        c.run(QStringLiteral("UPDATE contascorrente SET N_Numero = ? WHERE conta = ?"),
              {static_cast<double>(number), conta});
        return static_cast<int>(titles.size());
    });
}

// Asks for no particular barcode state, which lets slips issued earlier be printed again.
void SlipIssue::openPrintRows(Query& q, const QString& conta, const Selection& selection) const {
    QVariantList values{conta};
    QString condition = selectionCondition(selection, values);
    // The dataset binds its values by name, in the order they appear.
    for (int i = 1; condition.contains(QLatin1Char('?')); ++i)
        condition.replace(condition.indexOf(QLatin1Char('?')), 1, QStringLiteral(":v%1").arg(i));
    Tdm::reopenOn(
        q,
        {QStringLiteral("SELECT C.cnpj, C.ie, C.im, C.cpf, C.rg, C.nome, C.endereco, C.bairro, "
                        "C.cidade, C.estado, C.cep, D.doc, D.emissao, D.vencto, D.liquido, "
                        "D.N_Numero, D.AgenciaCC, D.Codbarra, D.LinhaDigitada, C.tipo AS tipo_1, "
                        "D.localcob, K.carteira"),
         QStringLiteral("FROM docreceber D JOIN clientes C ON D.cliente = C.codigo"),
         QStringLiteral("LEFT JOIN contascorrente K ON K.conta = D.localcob"),
         QStringLiteral("WHERE D.localcob = :conta AND D.pgto IS NULL") + condition,
         QStringLiteral("ORDER BY D.vencto, D.cod")},
        values);
}

CompanyHeading SlipIssue::company() const {
    return ShopParameters::heading(dm_.ZConnection1);
}

SlipIssue::Rates SlipIssue::rates() const {
    const ShopSettings shop = ShopParameters::read(dm_.ZConnection1);
    return {shop.multa1, shop.juros1};
}

std::optional<QString> SlipIssue::accountOf(const QString& descricao) const {
    return AccountLedger(dm_.ZConnection1).codeOf(descricao);
}

QString SlipIssue::companyAccountDescription() const {
    return ShopParameters::bankAccountDescription(dm_.ZConnection1);
}

qint64 SlipIssue::nextNumber(const QString& conta) const {
    return static_cast<qint64>(std::llround(
        dm_.ZConnection1
            .scalar(QStringLiteral("SELECT N_Numero FROM contascorrente WHERE conta = ?"), {conta})
            .toDouble()));
}

void SlipIssue::setNextNumber(const QString& conta, qint64 number) const {
    dm_.ZConnection1.run(QStringLiteral("UPDATE contascorrente SET N_Numero = ? WHERE conta = ?"),
                         {static_cast<double>(number), conta});
}

} // namespace qv
