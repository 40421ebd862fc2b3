#include "sales/GroupedBankSlip.h"
#include "books/GeneratedNumbers.h"
#include "books/ReceivableTitles.h"
#include "data/AuditRow.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/db/LikePattern.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "routines/TypedCode.h"

#include <QSqlQuery>
#include <algorithm>

namespace qv {

GroupedBankSlip::Result GroupedBankSlip::run(const Request& request) {
    Result result;
    Connection& c = dm_.ZConnection1;
    const std::optional<int> cliente = ParseTypedCode(request.cliente);
    if (!cliente ||
        !c.scalar(QStringLiteral("SELECT 1 FROM clientes WHERE codigo = ? LIMIT 1"), {*cliente})
             .isValid()) {
        result.refusal = QStringLiteral("Cliente não Localizado");
        return result;
    }
    if (request.sales.empty()) {
        result.refusal = QStringLiteral("Nenhuma Venda Listada");
        return result;
    }

    // A sale paid in several kinds is listed once per kind: its titles and
    // its number count once, its total is the sum of its rows.
    std::vector<ListedSale> sales;
    for (const ListedSale& s : request.sales) {
        auto same = std::find_if(sales.begin(), sales.end(), [&](const ListedSale& t) {
            return t.vendaI == s.vendaI && t.cliente == s.cliente;
        });
        if (same == sales.end())
            sales.push_back(s);
        else
            same->total += s.total;
    }
    QStringList titleTerms;
    QVariantList titleValues;
    for (const ListedSale& s : sales) {
        // The sale's own titles: its number, or its number and an
        // instalment suffix; never a title that only shares the digits.
        titleTerms << QStringLiteral("(cliente = ? AND (doc = ? OR doc LIKE ? ESCAPE '!'))");
        titleValues << s.cliente << s.vendaI << LikeEscaped(s.vendaI) + QStringLiteral("-%");
    }
    const QString openTitles = QStringLiteral(" FROM docreceber WHERE pgto IS NULL AND (") +
                               titleTerms.join(QStringLiteral(" OR ")) + QStringLiteral(")");

    const QDateTime now = Clock::now();

    // Ends the transaction: the number drawn goes back with it.
    struct NothingOpen {};
    try {
        return RunTransaction(c, [&]() -> GroupedBankSlip::Result {
            // First, before any title is locked: a second counter grouping in
            // the same second waits here, then takes the next second.
            result.groupNumber = GeneratedNumbers::draw(c, now);
            // What each listed sale brings: its open titles, locked. A sale
            // that brings none (paid, or grouped meanwhile at another
            // counter) stays out of the group: it is not marked, its audit
            // row would say titles went that did not, and its cancellation
            // would wait on a title that never billed it.
            std::vector<double> shares(sales.size(), 0.0);
            {
                QSqlQuery open = c.run(QStringLiteral("SELECT cliente, doc, valor") + openTitles +
                                           QStringLiteral(" FOR UPDATE"),
                                       titleValues);
                while (open.next()) {
                    const int titleClient = open.value(0).toInt();
                    const QString doc = open.value(1).toString();
                    for (std::size_t i = 0; i < sales.size(); ++i) {
                        const QString& vendaI = sales[i].vendaI;
                        if (sales[i].cliente == titleClient &&
                            (doc == vendaI || doc.startsWith(vendaI + QLatin1Char('-')))) {
                            shares[i] += open.value(2).toDouble();
                            break;
                        }
                    }
                }
            }
            QString listText;
            QStringList saleMarks;
            QVariantList saleNumbers;
            std::vector<const ListedSale*> grouped;
            double sum = 0;
            for (std::size_t i = 0; i < sales.size(); ++i) {
                if (RoundHalfAway(shares[i], 2) <= 0)
                    continue;
                sum += shares[i];
                grouped.push_back(&sales[i]);
                if (!listText.contains(sales[i].vendaI + QStringLiteral(" | ")))
                    listText += sales[i].vendaI + QStringLiteral(" | ");
                saleMarks << QStringLiteral("?");
                saleNumbers << sales[i].vendaI;
            }
            result.amount = RoundHalfAway(sum, 2);
            // Grouped meanwhile at another counter, or settled: no title of
            // nothing, and the sales keep the group they are in.
            if (result.amount <= 0)
                throw NothingOpen{};
            // What the slip's title takes the place of is kept as it was:
            // the sales get it back when the title goes while open.
            std::vector<ReceivableTitles::GroupedSale> kept;
            for (const ListedSale& s : sales)
                kept.push_back({s.vendaI, s.cliente});
            ReceivableTitles::keepGrouped(c, result.groupNumber, kept);
            c.run(QStringLiteral("DELETE") + openTitles, titleValues);
            ReceivableTitle title;
            title.cliente = *cliente;
            title.tipo = QStringLiteral("BB");
            title.doc = result.groupNumber;
            title.emissao = now.date();
            title.vencto = request.vencto;
            title.valor = result.amount;
            title.liquido = result.amount;
            title.localcob = ShopParameters::read(c).contabanco;
            title.obs = QStringLiteral("Vendas: ") + listText;
            ReceivableTitles::insert(c, {title});
            QVariantList updateValues{result.groupNumber};
            updateValues << saleNumbers;
            c.run(QStringLiteral(
                      "UPDATE venda SET venda_agrupada = ? WHERE fechada = 'S' AND vendaI IN (") +
                      saleMarks.join(QStringLiteral(", ")) + QStringLiteral(")"),
                  updateValues);

            std::vector<AuditRow> audit;
            AuditRow head;
            head.rotina = AuditRoutine::DocReceber;
            head.operacao = codes::AuditInsertion;
            head.historico = QStringLiteral("VENDAS AGRUPADAS: ") + listText;
            head.favorecido = *cliente;
            head.valor = result.amount;
            head.data = now.date();
            audit.push_back(head);
            for (const ListedSale* s : grouped) {
                AuditRow row = head;
                row.operacao = codes::AuditDeletion;
                row.historico = QStringLiteral("VENDA AGRUPADA: ") + s->vendaI;
                row.valor = s->total;
                audit.push_back(row);
            }
            AuditRow::writeAll(dm_, audit);
            return result;
        });
    } catch (const NothingOpen&) {
        Result refused;
        refused.refusal = kNothingOpen;
        return refused;
    }
}

} // namespace qv
