/*
 * Prepares the data that the receivables window prints, exports or charts, without drawing
 * anything itself. Part of it comes from the consulted rows handed in by the caller: the
 * spreadsheet, the coupons and the instalment lines. The rest is queried afresh from the database:
 * a single title with its client, the invoice total and the chart amounts. The duplicata and the
 * booklet combine such pieces with the company heading into one structure.
 */
#include "receivables/ReceivablesPrintouts.h"

#include "data/Tdm.h"
#include "platform/db/LikePattern.h"
#include "platform/files/XlsxWriter.h"
#include "platform/locale/NumberFormat.h"
#include "routines/NumberWords.h"

#include <QSqlQuery>

namespace qv {

// This Option is not the one of ReceivablesListing: it has Pagos before Geral, so the value 3 is
// Pagos here and Geral there. Convert by name, never by cast.
QString ReceivablesPrintouts::title(Option option) {
    switch (option) {
    case Option::AVencer:
        return QStringLiteral("Relatório Documentos à Receber - à Vencer");
    case Option::EmAberto:
        return QStringLiteral("Relatório Documentos à Receber - em Aberto");
    case Option::Vencidas:
        return QStringLiteral("Relatório Documentos à Receber - Vencidos");
    case Option::Pagos:
    case Option::Geral:
        break;
    }
    return QStringLiteral("Relatório Documentos à Receber");
}

ReceivablesPrintouts::Listing ReceivablesPrintouts::listing(Option option, bool byClient) {
    if (byClient)
        return Listing::ByClient;
    if (option == Option::Pagos || option == Option::Geral)
        return Listing::General;
    return Listing::OpenItems;
}

// Walks the query itself, so its current row moves and ends past the last title. An inactive query
// still produces a workbook, with title and headers only.
void ReceivablesPrintouts::exportXlsx(Query& rows, const QString& title, const QString& path) {
    XlsxWriter book(path, XlsxWriter::Mode::RowByRow);
    book.writeText(1, 1, title);
    const char* heads[] = {"Cliente", "Documento", "Nota Fiscal", "Emissão",
                           "Valor",   "Vencto",    "Pagamento",   "Vlr Pago",
                           "Atraso",  "Juros",     "Multa",       "Vlr Atraso"};
    for (int c = 0; c < 12; ++c)
        book.writeText(3, c + 1, QString::fromUtf8(heads[c]));
    if (rows.isActive()) {
        const auto v = [&rows](const char* name) {
            return rows.fieldByName(QLatin1String(name)).value();
        };
        // A null leaves the cell blank; converting it directly would write 0, which reads as a
        // real amount. Dates are treated likewise, since an invalid one has nothing to write.
        const auto number = [&](int r, int c, const QVariant& x) {
            if (!x.isNull())
                book.writeNumber(r, c, x.toDouble());
        };
        const auto date = [&](int r, int c, const QVariant& x) {
            if (x.toDate().isValid())
                book.writeDate(r, c, x.toDate());
        };
        int r = 4;
        for (rows.first(); !rows.eof(); rows.next(), ++r) {
            book.writeText(r, 1, v("nome").toString());
            book.writeText(r, 2, v("doc").toString());
            book.writeText(r, 3, v("nf").toString());
            date(r, 4, v("emissao"));
            number(r, 5, v("liquido"));
            date(r, 6, v("vencto"));
            // A null amount converts to 0 and so counts as unpaid, leaving both payment cells
            // blank even if a payment date is present.
            if (v("valorpago").toDouble() > 0) {
                date(r, 7, v("pgto"));
                number(r, 8, v("valorpago"));
            }
            number(r, 9, v("atraso"));
            number(r, 10, v("juros1"));
            number(r, 11, v("multa1"));
            number(r, 12, v("valoratraso"));
        }
    }
    book.close();
}

std::vector<ReceivablesPrintouts::Instalment> ReceivablesPrintouts::instalments(Query& rows) {
    return instalments(coupons(rows));
}

std::vector<ReceivablesPrintouts::Instalment>
ReceivablesPrintouts::instalments(const std::vector<Coupon>& coupons) {
    std::vector<Instalment> out;
    for (const Coupon& c : coupons) {
        // The limit applies to these lines alone: with 15 listed titles the booklet has 12 lines
        // and 15 coupons.
        if (out.size() == 12)
            break;
        out.push_back({c.vencto, c.liquido});
    }
    return out;
}

// Rows are read by position through valueAt, which is how the current row stays put. The inactive
// case returns before the column lookups. Null fields become empty text, 0 or an invalid date.
std::vector<ReceivablesPrintouts::Coupon> ReceivablesPrintouts::coupons(Query& rows) {
    std::vector<Coupon> out;
    if (!rows.isActive())
        return out;
    const auto column = [&rows](const char* name) {
        return rows.fieldByName(QLatin1String(name)).index();
    };
    // Column positions are looked up once, ahead of the loop, instead of by name for each title.
    const int nome = column("nome"), cliente = column("cliente"), doc = column("doc"),
              vencto = column("vencto"), liquido = column("liquido");
    const int count = rows.recordCount();
    out.reserve(count);
    for (int r = 0; r < count; ++r)
        out.push_back({rows.valueAt(r, nome).toString(), rows.valueAt(r, cliente).toInt(),
                       rows.valueAt(r, doc).toString(), rows.valueAt(r, vencto).toDate(),
                       rows.valueAt(r, liquido).toDouble()});
    return out;
}

// The left joins keep the title when its client or seller row is missing; those texts then come
// out empty. The values below are read by position, so a change in the select list must be carried
// into the indexes.
std::optional<ReceivablesPrintouts::TitleSheet> ReceivablesPrintouts::titleSheet(int cod) {
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT D.doc, D.emissao, D.vencto, D.liquido, D.cliente, C.nome, "
                       "C.endereco, C.bairro, C.cidade, C.estado, C.cep, C.fone1, C.tipo, "
                       "C.cnpj, C.ie, C.cpf, C.rg, F.apelido FROM docreceber D "
                       "LEFT JOIN clientes C ON C.codigo = D.cliente "
                       "LEFT JOIN fornecedores F ON F.codigo = D.vendedor WHERE D.cod = ?"),
        {cod});
    if (!q.next())
        return std::nullopt;
    TitleSheet t;
    t.doc = q.value(0).toString();
    t.emissao = q.value(1).toDate();
    t.vencto = q.value(2).toDate();
    t.liquido = q.value(3).toDouble();
    t.cliente = q.value(4).toInt();
    // The order follows the select list, from nome at 5 to fone1 at 11.
    QString* texts[] = {&t.nome, &t.endereco, &t.bairro, &t.cidade, &t.estado, &t.cep, &t.fone1};
    for (int i = 0; i < 7; ++i)
        *texts[i] = q.value(5 + i).toString();
    // Only an exact "J" selects cnpj and ie, at 13 and 14; anything else, including a null, takes
    // cpf and rg, at 15 and 16.
    t.legalEntity = q.value(12).toString() == QLatin1String("J");
    t.documento = q.value(t.legalEntity ? 13 : 15).toString();
    t.registro = q.value(t.legalEntity ? 14 : 16).toString();
    t.vendedor = q.value(17).toString();
    return t;
}

std::optional<ReceivablesPrintouts::Duplicata>
ReceivablesPrintouts::duplicata(int cod, const QString& docPrefix) {
    auto title = titleSheet(cod);
    if (!title)
        return std::nullopt;
    Duplicata d;
    // Done ahead of the company and invoice queries, so an amount that cannot be put into words
    // stops the work early.
    d.extenso = ValorExtenso(title->liquido);
    d.company = ReceiptIssue(dm_).company();
    const double total = invoiceTotal(docPrefix, title->cliente);
    if (total > 0)
        d.fatura = total;
    d.aceite = QStringLiteral("Reconheço(emos) a exatidão desta DUPLICATA DE VENDA MERCANTIL E/OU "
                              "PRESTAÇÃO DE SERVIÇOS, na importância acima que pagarei(emos) à ") +
               d.company.razaosocial +
               QStringLiteral(", ou à sua Ordem na praça e vencimento acima indicados.");
    // The title is moved out last, because the steps above still read its amount and client.
    d.title = std::move(*title);
    return d;
}

// The title stays empty both when no key is given and when the key finds no row. The lines are
// derived from the coupons just read, so the rows are gone through once and the two agree.
ReceivablesPrintouts::Booklet ReceivablesPrintouts::booklet(std::optional<int> cod, Query& rows,
                                                            const QString& valor) {
    Booklet b;
    if (cod)
        b.title = titleSheet(*cod);
    b.company = ReceiptIssue(dm_).company();
    b.valor = valor;
    b.coupons = coupons(rows);
    b.lines = instalments(b.coupons);
    return b;
}

// The text is escaped, so a % or _ typed in the filter is matched literally, and the % added
// afterwards is the only wildcard. "123" matches "123/1" and "123/2"; an empty prefix matches
// every document number of the client.
double ReceivablesPrintouts::invoiceTotal(const QString& docPrefix, int client) {
    return dm_.ZConnection1
        .scalar(QStringLiteral("SELECT COALESCE(SUM(liquido), 0) FROM docreceber "
                               "WHERE cliente = ? AND doc LIKE ? ESCAPE '!'"),
                {client, LikeEscaped(docPrefix) + QLatin1Char('%')})
        .toDouble();
}

// Both sums choose titles by due date, ends included, whatever day they were paid. A sum over no
// rows is null in SQL, which COALESCE turns into 0.
ReceivablesPrintouts::ChartTotals
ReceivablesPrintouts::chartTotals(const QDate& from, const QDate& to, std::optional<int> client) {
    QVariantList values{from, to};
    QString sql = QStringLiteral("SELECT COALESCE(SUM(liquido), 0), COALESCE(SUM(CASE WHEN pgto "
                                 "IS NOT NULL THEN valorpago END), 0) FROM docreceber "
                                 "WHERE vencto BETWEEN ? AND ?");
    if (client) {
        sql += QStringLiteral(" AND cliente = ?");
        values << *client;
    }
    QSqlQuery q = dm_.ZConnection1.run(sql, values);
    ChartTotals t;
    if (q.next()) {
        t.geral = std::max(0.0, q.value(0).toDouble());
        t.pago = std::max(0.0, q.value(1).toDouble());
    }
    // Derived, not queried: with 1000 due in the period and 400 paid, 600 remains to be received.
    t.receber = t.geral - t.pago;
    return t;
}

// The base is the sum of all three amounts, which is twice `geral`. For 1000, 400 and 600 it is
// 2000, giving 50, 20 and 30 per cent. The early return avoids dividing by zero.
std::array<double, 3> ReceivablesPrintouts::ChartTotals::shares() const {
    const double sum = geral + pago + receber;
    if (sum <= 0)
        return {0.0, 0.0, 0.0};
    // Each share is rounded on its own, so the three may miss 100 by a hundredth.
    const auto share = [sum](double v) { return RoundHalfAway(v * 100.0 / sum, 2); };
    return {share(geral), share(pago), share(receber)};
}

// The dates arrive as text and are joined as they are, with no parsing or check.
QString ReceivablesPrintouts::chartTitle(const QString& startText, const QString& endText) {
    return QStringLiteral("Gráfico - Documentos à Receber no Périodo de : ") + startText +
           QStringLiteral(" à ") + endText;
}

} // namespace qv
