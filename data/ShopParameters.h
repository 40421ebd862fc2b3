#pragma once
#include <QString>

namespace qv {

class Connection;

// The shop as every printout heads it: its names, address, contacts,
// documents and logo. Texts keep the row's null values as null strings.
struct CompanyHeading {
    QString razaosocial;
    QString fantasia;
    QString endereco;
    int numero = 0; // the number in the street; 0 when none is recorded
    QString bairro;
    QString cidade;
    QString uf;
    QString cep;
    QString ddd;
    QString fone1;
    QString cnpj;
    QString ie;
    // The shop's logo: the picture file "logo.png" in the program's data
    // folder when there is one; empty otherwise.
    QString logo;

    static QString logoFileName() { return QStringLiteral("logo.png"); }
};

// The settings kept in the shop's row besides its heading.
struct ShopSettings {
    CompanyHeading heading;
    QString contacaixa;   // the till account
    QString contabanco;   // the collecting bank account
    double DescMax = 0.0; // the highest discount in percent
    double juros1 = 0.0;  // interest in percent a month on overdue titles
    double multa1 = 0.0;  // fine in percent on overdue titles
    QString contato;
    QString CRT;              // tax regime code
    QString codigo_municipio; // IBGE code of the shop's municipality
    double aliicms = 0.0;     // ICMS rate in percent
    int ultnfce = 0;          // the last NFC-e number issued
};

// The counters kept in the shop's row.
enum class ShopCounter {
    Recibo,  // receipts
    Pedido,  // service and optics orders
    UltNfce, // NFC-e numbers
};

// The one reader of the shop's settings row `parametros` and the one place
// its counters advance. The parameters window's own step edits the row.
class ShopParameters {
public:
    // The row; with a trade name, the row of that `fantasia` first when the
    // table holds several. Empty values when there is no row.
    static ShopSettings read(Connection& connection, const QString& tradeName = QString());
    static CompanyHeading heading(Connection& connection, const QString& tradeName = QString()) {
        return read(connection, tradeName).heading;
    }

    // The description of the collecting bank account; empty when the row
    // names none or no account has its code.
    static QString bankAccountDescription(Connection& connection);

    // The counter's next number, drawn atomically: the row stays locked
    // until the caller's transaction ends (one of its own when there is
    // none), so two workstations never draw the same number. A counter
    // holding nothing starts at 1; without a row every draw gives 1.
    static int draw(Connection& connection, ShopCounter counter);
    // Brings the counter up to a number used outside the draw (an NFC-e
    // number the operator confirmed), under the same row lock; a counter
    // already past it stays where it is.
    static void raiseTo(Connection& connection, ShopCounter counter, int used);
    // Locks the shop's row until the caller's transaction ends, so that the
    // numbers drawn or held under it are decided one terminal at a time;
    // gives the last NFC-e number. 0 without a row (nothing is locked then).
    static int lockCounters(Connection& connection);
};

} // namespace qv
