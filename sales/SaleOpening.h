#pragma once
#include <QDate>
#include <QString>
#include <optional>

namespace qv {

class Tdm;

// A salesperson as the checkout knows one: a `fornecedores` row found by
// its code, shown by its nickname.
struct Salesperson {
    int codigo = 0;
    QString apelido;
};

// Opening a sale at the checkout and the salesperson's sale counter.
//
// A sale number is the salesperson's code ("000") and the salesperson's
// next number ("000000"), never cut: 005-000563, 1234-1000000. The counter
// `fornecedores.ultvenda` holds the last number handed out.
class SaleOpening {
public:
    struct Request {
        Salesperson vendedor;
        QDate data;       // the sale date
        QString local;    // the shop location the sale belongs to
        QString auditObs; // the audit row's note (location and trade name)
    };

    explicit SaleOpening(Tdm& dm) : dm_(dm) {}

    // The salesperson typed in the input box: a whole number, blanks around
    // it allowed, with a `fornecedores` row. Reopens `dm.fornecedores` on
    // that row. Anything else (empty text, letters, a number with no row)
    // finds no one.
    std::optional<Salesperson> findSalesperson(const QString& typed);

    // Opens a new sale in one transaction and returns its number: draws the
    // salesperson's next number, passing over the numbers of closed or
    // cancelled sales (their rows and items are never touched); removes what
    // an abandoned open sale under the same number left; writes the open
    // sale row and the audit row. On failure nothing is written.
    QString IniciarVenda(const Request& request);

    // Draws the salesperson's next number, passing over the numbers of
    // closed or cancelled sales, and returns it as a sale number; joins the
    // caller's transaction. Throws AppError "Vendedor não Cadastrado" when
    // no salesperson has that code (the counter is then untouched).
    QString drawNumber(int codigo);

    // Sets the salesperson's last sale number; the next sale opened gets the
    // one after it (or the first one after it that no closed sale holds).
    void setLastNumber(int codigo, int value);

    static QString saleNumber(int codigo, int number);

private:
    QString IniciarVendaOnce(const Request& request);
    int firstFreeNumber(int codigo, int from);
    Tdm& dm_;
};

} // namespace qv
