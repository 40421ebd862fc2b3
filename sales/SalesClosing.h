#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

class Tdm;

// The counter's closing for a period: the checks of its fields, the
// day's cash-sales credit of the main till, the discount percentages of
// the discounted sales, and which printouts the run makes.
class SalesClosing {
public:
    enum class Run { Discount, Kind, Full };
    enum class EndCheck { Ok, Invalid, Earlier };

    // The window's fields as typed.
    struct Input {
        QString inicio; // "dd/mm/yyyy", or the empty mask
        QString fim;
        QString vendedor;  // a seller's nickname, or empty
        QString formapgto; // a payment kind's description, or empty
        QString desconto;  // a minimum discount percentage, or empty
    };

    // A run ready to go: every value read and checked.
    struct Prepared {
        QDate inicio;
        QDate fim;
        QString inicioText; // as shown in the titles
        QString fimText;
        std::optional<int> vendedor; // the seller's code when one is chosen
        QString vendedorNome;
        QString formapgto; // the kind's code for a kind run
        std::optional<double> desconto;
        QString descontoText; // as typed, for the title
        Run run = Run::Full;
    };

    explicit SalesClosing(Tdm& dm) : dm_(dm) {}

    // What the window lists when it opens: the kind descriptions and the
    // sellers' nicknames; sale rows left without a number are dropped.
    QStringList kinds();
    QStringList sellers();
    void dropUnnumberedSales();

    // A date edit holding nothing but its mask.
    static bool isBlank(const QString& text);
    static std::optional<QDate> toDate(const QString& text);
    static EndCheck checkEnd(const QString& inicio, const QString& fim);
    // The code of the kind with that description, leaving `dm.formapagto`
    // on its row; nothing when there is none.
    std::optional<QString> findKind(const QString& descricao);
    // The seller's code by nickname (0 when there is none).
    int sellerCode(const QString& apelido);

    // Reads and checks the fields for a run. Throws AppError "Período
    // Inválido" when a date is blank, ConversionError when a date or the
    // discount is no number, and when the kind is not found.
    Prepared prepare(const Input& input);

    // The writes of a run, in one transaction: for a one-day period the
    // day's cash-sales row of "CX" is replaced (posted only for a total
    // above 0), and the closed discounted sales of the period (of the
    // seller, when one is chosen) get their discount percentage.
    void post(const Prepared& p);

private:
    Tdm& dm_;
};

} // namespace qv
