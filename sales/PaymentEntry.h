#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

class Tdm;

// The payment of a checkout sale as the operator enters it: the payment
// kind, the client and card operator, the discount against the company's
// maximum, the cheques with their proposed values and due dates, the parts
// of a sale paid in several kinds, and the change.
class PaymentEntry {
public:
    struct Kind {
        QString codigo;
        QString descricao;
        int dias = 0;
    };

    struct Discount {
        double total = 0.0;   // subtotal less the discount
        double money = 0.0;   // the discount in R$
        double percent = 0.0; // the discount in percent, two decimals
        bool aboveMaximum = false;
    };

    // Instalments of a total: whole cents each, the cents left over go to
    // the first one.
    struct Split {
        double instalment = 0.0;
        double remainder = 0.0;
        double first() const;
    };

    explicit PaymentEntry(Tdm& dm) : dm_(dm) {}

    // "AV - DINHEIRO" ... for every `formapagto` row (reopens the dataset).
    QStringList kindTexts();
    // The shortcuts 1 to 5 of the kind field written out; other texts as
    // they are.
    static QString expandShortcut(const QString& text);
    // The kind whose code is the first two characters of the text.
    std::optional<Kind> findKind(const QString& text);

    static bool usesCard(const QString& code);         // CC, CD
    static bool hidesInstalments(const QString& code); // AV, AC, VF, CD
    static bool usesCheques(const QString& code);      // CP, CN
    static bool isSeveralKinds(const QString& code);   // VF
    static bool isAgreement(const QString& code);      // CN

    // The client's (or card operator's) name; nothing for a code that is no
    // number or has no row.
    std::optional<QString> clientName(const QString& code);

    // The company's maximum discount in percent (`parametros.DescMax`).
    double maxDiscount();
    static Discount discountInMoney(double subtotal, double money, double maxPercent);
    static Discount discountInPercent(double subtotal, double percent, double maxPercent);

    static Split split(double total, int instalments);
    // The first cheque's due date: thirty days from today.
    static QDate firstDueDate(const QDate& today);
    // The next cheque's due date: a calendar month later on the kept day
    // (the month's last day when it has no such day) for an interval of 30,
    // else `interval` days later.
    static QDate nextDueDate(const QDate& current, int interval, int keptDay);

    // The cheques of a sale, in `dm.vendacheques` in due-date order.
    void openCheques(const QString& venda);
    void clearCheques(const QString& venda);
    void addCheque(const QString& venda, const QString& cheque, const QDate& vencto, double valor);
    void removeCheque(const QString& venda, const QString& cheque);

    // The parts of a sale paid in several kinds, in `dm.vendaformaspagto`.
    void openKinds(const QString& venda);
    void clearKinds(const QString& venda);
    // False, with nothing written, when the kind was already entered.
    bool addKind(const QString& venda, const QString& kind, int parcelas, int cliente,
                 double valor);

    // The change of an amount paid; nothing when it does not cover the total.
    static std::optional<double> change(double paid, double total);

private:
    Tdm& dm_;
};

} // namespace qv
