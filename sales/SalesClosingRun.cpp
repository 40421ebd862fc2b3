/*
 * Decides which printouts a closing run makes and writes the query of each, without touching the
 * database. plan branches on the run type and calls summary, salesList and products, which supply
 * the select and the ordering or grouping. Conditions gathers the filters with their values, and
 * make joins the parts into a Printout. Values are kept in the order of their placeholders, so the
 * order in which conditions are added matters.
 */
#include "sales/SalesClosingRun.h"
#include "books/CashReportTitle.h"

namespace qv {
namespace {

using Layout = SalesClosingRun::Layout;
using Printout = SalesClosingRun::Printout;
using Prepared = SalesClosing::Prepared;

// The conditions of one listing and their values, in order.
struct Conditions {
    // Each placeholder in these lines has its entry in values at the same rank.
    QStringList lines;
    QVariantList values;
    // Without a value the line is taken as complete in itself. An empty string is still a valid
    // QVariant and is added, so the count stays in step with the placeholders.
    void add(const QString& line, const QVariant& value = {}) {
        lines << line;
        if (value.isValid())
            values << value;
    }
    // One line with two placeholders: add takes the first date and the second is appended right
    // after it. Both end days are included.
    void period(const Prepared& p, const QString& column) {
        add(QStringLiteral("and (") + column + QStringLiteral(" between :inicio and :fim)"),
            p.inicio);
        values << p.fim;
    }
    // Tests for presence, so a seller code of 0 filters too.
    void seller(const Prepared& p, const QString& column) {
        if (p.vendedor)
            add(QStringLiteral("and (") + column + QStringLiteral(" = :vendedor)"), *p.vendedor);
    }
};

Printout make(Layout layout, const QString& title, const QString& op, QStringList sql,
              const Conditions& c, const QStringList& tail, bool always) {
    // The opening lines and the tail hold no placeholders, which is why the values of the
    // conditions suffice. A placeholder added to the opening lines would shift every value by one.
    sql << c.lines << tail;
    return {layout, title, op, sql, c.values, always};
}

// A one-day period shows its date twice, as in "01/03/2024 à 01/03/2024".
QString period(const Prepared& p) {
    return p.inicioText + QStringLiteral(" à ") + p.fimText;
}

// A product list filtered by seller names the seller once.
QString productTitle(const Prepared& p, const QString& head) {
    // With seller ANA the result reads "Produtos Vendidos em 01/03/2024 à 31/03/2024 -
    // Vendedor(a): ANA".
    QString t = head + period(p);
    if (p.vendedor)
        t += QStringLiteral(" - Vendedor(a): ") + p.vendedorNome;
    return t;
}

Printout summary(const Prepared& p, bool receipt, bool pc, const QString& op) {
    Conditions c;
    // Sales of kind PC are totalled on a printout of their own, so each closed sale counts in one
    // of the two summaries, not both.
    c.add(pc ? QStringLiteral("and (F.codigo= 'PC')") : QStringLiteral("and (F.codigo<> 'PC')"));
    c.add(QStringLiteral("and (V.fechada= 'S')"));
    c.period(p, QStringLiteral("V.data"));
    c.seller(p, QStringLiteral("V.vendedor"));
    // The last argument makes the general summary print even without rows, while the PC one is
    // skipped. Kinds without a sale in the period have no line, because the join is inner.
    return make(receipt ? Layout::SummaryReceipt : Layout::SummaryPage,
                QStringLiteral("Vendas do Período de ") + period(p), op,
                {QStringLiteral("select F.codigo,F.descricao,sum(V.subtotal) as Bruto,"
                                "sum(V.desconto) as Desconto,sum(V.total) as Total from "
                                "formapagto F, venda V"),
                 QStringLiteral("where (F.codigo=V.formapagto)")},
                c, {QStringLiteral("group by F.descricao")}, !pc);
}

Printout salesList(Layout layout, const QString& title, const QString& op, const Conditions& c,
                   bool always) {
    // A sale needs a matching seller, kind and client to appear. Rows come sorted by kind
    // description and then by client, so sales of one kind stand together.
    return make(layout, title, op,
                {QStringLiteral("select V.vendaI,F.apelido,V.subtotal,V.desconto,V.descp,V.total,"
                                "V.tipo,P.descricao,C.nome"),
                 QStringLiteral("from venda V, fornecedores F, formapagto P, clientes C"),
                 QStringLiteral("where (V.vendedor=F.codigo) and (V.formapagto=P.codigo) and "
                                "(V.cliente=C.codigo)")},
                c, {QStringLiteral("order by descricao,nome")}, always);
}

Printout products(const Prepared& p, bool receipt, const QString& tipomov, const QString& title,
                  const QString& op, const QString& kind = QString()) {
    Conditions c;
    QStringList sql;
    // The payment kind is stored on the sale, so filtering by it needs the join with venda, and
    // that form also demands a closed sale. Without a kind the movements are read alone and the
    // state of their sale is not looked at.
    if (kind.isEmpty()) {
        sql = {QStringLiteral("select * from movestoque E, produtos P"),
               QStringLiteral("where (E.produto=P.codigo)")};
    } else {
        sql = {QStringLiteral("select * from movestoque E, produtos P, venda V"),
               QStringLiteral("where (E.documento=V.vendaI) and (E.produto=P.codigo)"),
               QStringLiteral("and (V.fechada= 'S')")};
    }
    // The order of values for kind AV and seller 7 is movement type, AV, 7, start, end. Here the
    // seller comes before the period, the reverse of the sales lists; either works as long as text
    // and value are added by the same call.
    c.add(QStringLiteral("and (E.tipomov= :tipomov)"), tipomov);
    if (!kind.isEmpty())
        c.add(QStringLiteral("and (V.formapagto= :forma)"), kind);
    c.seller(p, QStringLiteral("E.vendedor"));
    c.period(p, QStringLiteral("E.data"));
    return make(receipt ? Layout::ProductListReceipt : Layout::ProductMovementsPage, title, op, sql,
                c, {QStringLiteral("order by E.data,E.documento")}, true);
}

} // namespace

QString SalesClosingRun::operatorLine(const Prepared& p) {
    return p.vendedor ? QStringLiteral("OPERADOR(A): ") + p.vendedorNome
                      : QStringLiteral("OPERADOR(A) - GERAL");
}

std::vector<Printout> SalesClosingRun::plan(const Prepared& p, bool receipt) {
    const QString op = operatorLine(p);
    const QString salesTitle = QStringLiteral("Vendas do Período de ") + period(p);
    const QString sold = QStringLiteral("Produtos Vendidos em ");
    std::vector<Printout> out;
    // Shared by the sales lists of the kind and full runs. An empty kindLine drops the kind
    // filter, and an invalid kind marks a line that already holds its code. The state is written
    // into the text, as the calls below pass only the fixed letters S and C.
    const auto listConditions = [&](const QString& kindLine, const QVariant& kind,
                                    const QString& fechada) {
        Conditions c;
        if (!kindLine.isEmpty())
            c.add(kindLine, kind);
        c.add(QStringLiteral("and (V.fechada= '") + fechada + QStringLiteral("')"));
        c.period(p, QStringLiteral("V.data"));
        c.seller(p, QStringLiteral("V.vendedor"));
        return c;
    };

    switch (p.run) {
    case SalesClosing::Run::Discount: {
        Conditions c;
        // Relies on prepare having set desconto, which it does whenever it selects this run. The
        // limit itself is included: at 15, a sale of 200 with 30 off is listed. The percentages
        // compared are those written by SalesClosing::post.
        c.add(QStringLiteral("and (V.descp>= :descp)"), *p.desconto);
        c.add(QStringLiteral("and (V.fechada= 'S')"));
        c.period(p, QStringLiteral("V.data"));
        c.seller(p, QStringLiteral("V.vendedor"));
        // This run uses the page layout whichever printer is chosen.
        out.push_back(salesList(Layout::SalesListPage,
                                QStringLiteral("Vendas com Desconto Superior a ") + p.descontoText +
                                    QStringLiteral("% em ") + period(p),
                                op, c, true));
        break;
    }
    // The sales list is skipped when it has no rows, but the product list that follows prints
    // regardless.
    case SalesClosing::Run::Kind:
        out.push_back(salesList(receipt ? Layout::SalesListReceipt : Layout::SalesListPage,
                                salesTitle, op,
                                listConditions(QStringLiteral("and (P.codigo= :forma)"),
                                               p.formapgto, QStringLiteral("S")),
                                false));
        out.push_back(
            products(p, receipt, QStringLiteral("SV"), productTitle(p, sold), op, p.formapgto));
        break;
    // Makes eight printouts, or nine on the roll printer. Their order here is the order in which
    // they are shown.
    case SalesClosing::Run::Full: {
        const Layout list = receipt ? Layout::SalesListReceipt : Layout::SalesListPage;
        out.push_back(summary(p, receipt, false, op));
        out.push_back(summary(p, receipt, true, op));
        out.push_back(salesList(
            list, salesTitle, op,
            listConditions(QStringLiteral("and (P.codigo<> 'PC')"), {}, QStringLiteral("S")),
            true));
        // PC sales again get a separate list, matching the split of the summaries, and it prints
        // only when there are some.
        out.push_back(salesList(
            list, salesTitle, op,
            listConditions(QStringLiteral("and (P.codigo= 'PC')"), {}, QStringLiteral("S")),
            false));
        // Cancelled sales carry C in place of S, so they are in none of the lists above. No kind
        // condition is passed, so this list covers all kinds.
        out.push_back(salesList(list, QStringLiteral("Vendas Canceladas em ") + period(p), op,
                                listConditions({}, {}, QStringLiteral("C")), false));
        out.push_back(products(p, receipt, QStringLiteral("SV"), productTitle(p, sold), op));
        // Bonus items are listed on the roll printer only.
        if (receipt)
            out.push_back(products(p, true, QStringLiteral("SB"),
                                   productTitle(p, QStringLiteral("BONIFICAÇÃO EM ")), op));
        // Quantities and values are added up per seller and product: two movements of 3 and 2
        // units of one product by one seller make a single line of 5. The layout is the receipt
        // one for either printer.
        Conditions c;
        c.add(QStringLiteral("and (E.tipomov= 'SV')"));
        c.seller(p, QStringLiteral("E.vendedor"));
        c.period(p, QStringLiteral("E.data"));
        out.push_back(make(Layout::SellerProductsReceipt, productTitle(p, sold), op,
                           {QStringLiteral("select F.apelido,P.nome,sum(E.qtd) as qtd, "
                                           "sum(E.vlrtotal) as vlrtotal"),
                            QStringLiteral("from movestoque E, produtos P, fornecedores F"),
                            QStringLiteral("where (E.vendedor=F.codigo) and (E.produto=P.codigo)")},
                           c,
                           {QStringLiteral("group by F.apelido,P.nome"),
                            QStringLiteral("order by F.apelido,P.nome")},
                           true));
        // The report is the main till's: the window has no location to
        // choose.
        out.push_back(
            {Layout::CashReport, CashReportTitle(p.inicioText, p.fimText), op, {}, {}, true});
        break;
    }
    }
    return out;
}

} // namespace qv
