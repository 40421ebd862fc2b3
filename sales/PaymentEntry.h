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
        // Above the subtotal: the total would fall below zero, whatever
        // the maximum allows.
        bool aboveSubtotal = false;
    };

    // Instalments of a total: whole cents each, the cents left over go to
    // the first one.
    struct Split {
        double instalment = 0.0;
        double remainder = 0.0;
        double first() const;
    };

    // A total paid in parts, cheques or several kinds, as the operator
    // enters them: the running sum, what is left, and the value and due
    // date proposed for the next cheque. Sums are kept to the cent.
    class Parts {
    public:
        // Cheques: `instalments` (at least one) whole-cent parts of
        // `total`, the cents left over on the first; the first due thirty
        // days from `today`, the next ones on the kept day.
        void startCheques(double total, int instalments, const QDate& today);
        // Several kinds: what is left is proposed for the next kind.
        void startKinds(double total);

        double sum() const { return sum_; }
        double remainder() const { return total_ - sum_; }
        // The cheque being entered, from 1, and whether the instalments
        // are all taken.
        int chequeNumber() const { return number_; }
        bool allChequesTaken() const { return number_ > instalments_; }
        // The due date and value proposed for the cheque being entered.
        QDate dueDate() const { return due_; }
        double proposal() const { return proposal_; }

        // A cheque entered: true when the sum covers the total; otherwise
        // the next cheque is proposed at the instalment, due `interval`
        // days later (a calendar month on the kept day for 30).
        bool addCheque(double value, int interval);
        // A cheque taken back: its value leaves the sum and the instalment
        // is proposed again.
        void removeCheque(double value);
        // The refusal of a kind's part of `value` typed in the field named
        // `field`: one of nothing, or one above what is left to pay (the
        // parts of a sale add up to its total, never more); empty when it
        // fits.
        QString partRefusal(const QString& field, double value) const;
        // A kind's part entered (one partRefusal let through): true when
        // the sum covers the total.
        bool addKind(double value);

    private:
        bool covered() const;

        double total_ = 0.0;
        double sum_ = 0.0;
        int instalments_ = 1;
        double instalment_ = 0.0;
        double proposal_ = 0.0;
        int number_ = 1;
        QDate due_;
        int keptDay_ = 1;
    };

    explicit PaymentEntry(Tdm& dm) : dm_(dm) {}

    // "AV - DINHEIRO" ... for every `formapagto` row (reopens the dataset).
    QStringList kindTexts();
    // A shortcut of the kind field, a digit 1 to 5 alone, written out;
    // other texts as they are.
    static QString expandShortcut(const QString& text);
    // The texts the shortcuts expand to, in their order.
    static QStringList shortcutTexts();
    // The kind a kind box's text names: a kind of the list ("AV -
    // DINHEIRO"), a shortcut's text ("CC - CARTAO CREDITO") or a code alone
    // ("AV"). Anything else ("AVZZ", "CCX", a kind with more typed after
    // it) is none, also when it begins with a code.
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
    // A discount typed in R$ is measured in money against the maximum's
    // share of the subtotal, exactly (the percentage shown is not what is
    // compared); one typed in percent by its percentage.
    static Discount discountInMoney(double subtotal, double money, double maxPercent);
    static Discount discountInPercent(double subtotal, double percent, double maxPercent);
    // The refusal of a sale's discount of `money`, shown as `percent`, on
    // `subtotal` ("Desconto Inválido" below zero, "Desconto Superior ao
    // Sub-Total", "Desconto Superior ao Permitido"); empty when it fits. It fits the maximum when
    // its money does, or when it is exactly the money of a percentage within it (a percentage's
    // money may round a centavo above the maximum's share).
    static QString discountRefusal(double subtotal, double money, double percent,
                                   double maxPercent);

    static Split split(double total, int instalments);
    // The refusal of `instalments` titles of `total` on the field named
    // `field`: more instalments than the total has centavos would write
    // titles of 0,00 that nobody can pay; empty when each gets a centavo
    // or more. A total of nothing writes no titles at all: it is paid at
    // once.
    static QString instalmentsRefusal(const QString& field, double total, int instalments);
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
    // The codes of the kinds entered for the sale.
    QStringList kindsEntered(const QString& venda);
    // The part of a kind (its code, as findKind gives it). False, with
    // nothing written, when the kind was already entered.
    bool addKind(const QString& venda, const QString& kind, int parcelas, int cliente,
                 double valor);

    // The change of an amount paid; nothing when it does not cover the total.
    static std::optional<double> change(double paid, double total);

    // An amount in whole centavos, rounded as every amount is.
    static qlonglong cents(double amount);

private:
    Tdm& dm_;
};

} // namespace qv
