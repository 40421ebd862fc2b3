/*
 * Gathers the keys of the listed titles, reads their voucher data in one query in the same order,
 * and turns raw columns into printed texts. listedTitles supplies the keys open takes; the three
 * text helpers touch no database and are called while each page prints.
 */
#include "payables/PaymentVoucher.h"
#include "data/Tdm.h"
#include "platform/locale/NumberFormat.h"
#include "routines/NumberWords.h"

namespace qv {

const QString PaymentVoucher::kNoPeriod = QStringLiteral("Preencha o Período do Pagamento");
const QString PaymentVoucher::kNoConsult =
    QStringLiteral("Preencha o Período do Pagamento e clique em Consultar");

QList<int> PaymentVoucher::listedTitles(Query& list) {
    QList<int> cods;
    if (!list.isActive())
        return cods;
    // The walk moves the cursor of the list itself, so its row is noted and restored; recNo counts
    // from 1 and moveTo from 0.
    const int keep = list.recNo() - 1;
    for (list.first(); !list.eof(); list.next())
        cods << list.fieldByName(QStringLiteral("cod")).asInteger();
    if (keep >= 0)
        list.moveTo(keep);
    return cods;
}

void PaymentVoucher::open(Query& rows, const QList<int>& cods) {
    QStringList marks;
    QVariantList values;
    for (int i = 0; i < cods.size(); ++i) {
        marks << QStringLiteral(":c%1").arg(i);
        values << cods.at(i);
    }
    // IN (NULL) matches no row, so an empty list still opens a valid query with no result.
    const QString in = marks.isEmpty() ? QStringLiteral("NULL") : marks.join(QLatin1Char(','));
    // The list's order, by position of the key among those listed.
    QStringList order;
    // Both %1 take the index: keys 70 and 12 give "WHEN :o0 THEN 0 WHEN :o1 THEN 1", so 70 sorts
    // first.
    for (int i = 0; i < cods.size(); ++i)
        order << QStringLiteral("WHEN :o%1 THEN %1").arg(i);
    // The keys are bound a second time for the :o marks, after those of the :c marks, as the marks
    // stand in the statement.
    for (int i = 0; i < cods.size(); ++i)
        values << cods.at(i);
    QStringList lines{
        QStringLiteral("SELECT D.cod, D.vencto, D.pgto, D.doc, F.nome, D.obs, D.conta, "
                       "D.docorigem, D.valorpago, D.pagtoem, CC.AgenciaCC, F.tipo, F.cpf, F.cnpj"),
        QStringLiteral("FROM docpagar D JOIN fornecedores F ON F.codigo = D.fornecedor"),
        QStringLiteral("LEFT JOIN contascorrente CC ON CC.conta = D.conta"),
        QStringLiteral("WHERE D.cod IN (%1)").arg(in)};
    // A CASE without a WHEN is a syntax error, so no order is asked for an empty list.
    if (!cods.isEmpty())
        lines << QStringLiteral("ORDER BY CASE D.cod %1 END").arg(order.join(QLatin1Char(' ')));
    Tdm::reopenOn(rows, lines, values);
}

QString PaymentVoucher::amountLine(const QVariant& valorpago) {
    const double paid = valorpago.isNull() ? 0.0 : valorpago.toDouble();
    // Null counts as 0, and words are added from one cent up.
    QString line = QStringLiteral("VALOR R$ ") + FormatMoney(paid);
    if (paid >= 0.01)
        line += QStringLiteral(" (") + ValorExtenso(paid) + QLatin1Char(')');
    return line;
}

QString PaymentVoucher::paymentSentence(const QString& pagtoem) {
    static const QStringList sentences{QStringLiteral("PAGAMENTO EM DINHEIRO"),
                                       QStringLiteral("PAGAMENTO POR SAQUE"),
                                       QStringLiteral("PAGAMENTO POR CHEQUE"),
                                       QStringLiteral("PAGAMENTO POR DOC"),
                                       QStringLiteral("PAGAMENTO PELA INTERNET"),
                                       QStringLiteral("PAGAMENTO PELO CARTÃO CRÉDITO"),
                                       QStringLiteral("PAGAMENTO PELO CARTÃO DÉBITO"),
                                       QStringLiteral("DÉBITO AUTOMÁTICO")};
    bool ok = false;
    const int code = pagtoem.toInt(&ok);
    // The length test turns away texts toInt would accept, such as "03" or " 3"; "4" gives the
    // fifth sentence, PAGAMENTO PELA INTERNET.
    if (!ok || pagtoem.size() != 1 || code < 0 || code >= sentences.size())
        return QString();
    return sentences.at(code);
}

QString PaymentVoucher::documentOf(const QString& tipo, const QVariant& cpf, const QVariant& cnpj) {
    return (tipo == QLatin1String("J") ? cnpj : cpf).toString();
}

} // namespace qv
