#pragma once
#include <QList>
#include <QString>
#include <QVariant>

namespace qv {

class Query;
class Tdm;

// The data of the payment authorization voucher: one page per listed title.
// The titles' settlement, their accounts and their suppliers are read in one
// query for the whole list, in the list's order.
class PaymentVoucher {
public:
    static const QString kNoPeriod;  // "Preencha o Período do Pagamento"
    static const QString kNoConsult; // "... e clique em Consultar"

    explicit PaymentVoucher(Tdm& dm) : dm_(dm) {}

    // The keys of the titles the consult lists, in its order.
    static QList<int> listedTitles(Query& list);
    // Opens `rows` on the voucher data of `cods` (columns cod, vencto, pgto,
    // doc, nome, obs, conta, docorigem, valorpago, pagtoem, AgenciaCC, tipo,
    // cpf, cnpj).
    void open(Query& rows, const QList<int>& cods);

    // "VALOR R$ 1.234,50 (um mil ...)"; a title with nothing paid prints
    // the figure without words.
    static QString amountLine(const QVariant& valorpago);
    // The sentence of a pay-by code; empty for any other value.
    static QString paymentSentence(const QString& pagtoem);
    // The CNPJ of a company ("J"), else the CPF, as stored.
    static QString documentOf(const QString& tipo, const QVariant& cpf, const QVariant& cnpj);

private:
    Tdm& dm_;
};

} // namespace qv
