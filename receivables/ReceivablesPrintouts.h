#pragma once
#include "receivables/ReceiptIssue.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace qv {

class Query;
class Tdm;

// What the consult and chart pages of the receivables window print,
// export or draw from the consulted titles (`DocReceberGeral`).
class ReceivablesPrintouts {
public:
    enum class Option { Vencidas, AVencer, EmAberto, Pagos, Geral };
    enum class Listing { OpenItems, General, ByClient };

    // The title of the listing and of the spreadsheet.
    static QString title(Option option);
    // Grouped by client when asked, whatever the option; else the open-items
    // listing for the open options and the general one for the others.
    static Listing listing(Option option, bool byClient);

    // The twelve columns of the consulted titles into a new workbook: the
    // title in A1, the headers on row 3, a row per title from row 4; the
    // payment cells stay blank for a title with nothing paid.
    static void exportXlsx(Query& rows, const QString& title, const QString& path);

    // The booklet's instalment lines: the first twelve listed titles.
    struct Instalment {
        QDate vencto;
        double liquido;
    };
    static std::vector<Instalment> instalments(Query& rows);

    // A booklet coupon: one listed title. Read in the list's order without
    // moving its current row (the grid shows it).
    struct Coupon {
        QString nome;
        int cliente = 0;
        QString doc;
        QDate vencto;
        double liquido = 0.0;
    };
    static std::vector<Coupon> coupons(Query& rows);
    static std::vector<Instalment> instalments(const std::vector<Coupon>& coupons);

    // One title with its client and the nickname of its seller.
    struct TitleSheet {
        QString doc;
        QDate emissao;
        QDate vencto;
        double liquido = 0.0;
        int cliente = 0;
        QString nome, endereco, bairro, cidade, estado, cep, fone1;
        bool legalEntity = false;
        // CNPJ and state registration of a company, else CPF and RG.
        QString documento, registro;
        QString vendedor;
    };
    // Empty when the title is gone.
    std::optional<TitleSheet> titleSheet(int cod);

    // What the duplicata of the chosen title prints.
    struct Duplicata {
        TitleSheet title;
        CompanyHeading company;
        std::optional<double> fatura; // the invoice total; none when 0
        QString extenso;              // the title's amount in words
        QString aceite;               // the drawee's acceptance text
    };
    // `docPrefix` is the consult's document filter. Empty when the title is
    // gone; throws RangeError when the amount cannot be written in words.
    std::optional<Duplicata> duplicata(int cod, const QString& docPrefix);

    // The booklet of the listed titles: its head from the chosen title (none
    // when nothing is chosen), `valor` the consult's total as shown, the
    // instalment lines and a coupon per listed title.
    struct Booklet {
        std::optional<TitleSheet> title;
        CompanyHeading company;
        QString valor;
        std::vector<Instalment> lines;
        std::vector<Coupon> coupons;
    };
    Booklet booklet(std::optional<int> cod, Query& rows, const QString& valor);

    explicit ReceivablesPrintouts(Tdm& dm) : dm_(dm) {}

    // The duplicata's invoice total: the titles of the same client whose
    // document number starts with `docPrefix` (0 when none).
    double invoiceTotal(const QString& docPrefix, int client);

    // The chart's three amounts over a due-date period, optionally one client.
    struct ChartTotals {
        double geral = 0.0;
        double pago = 0.0;
        double receber = 0.0;
        // Each amount's share of the three amounts' sum, in per cent to two
        // decimals (all 0 when the sum is 0).
        std::array<double, 3> shares() const;
    };
    ChartTotals chartTotals(const QDate& from, const QDate& to, std::optional<int> client);
    // "Gráfico - Documentos à Receber no Périodo de : <start> à <end>".
    static QString chartTitle(const QString& startText, const QString& endText);

private:
    Tdm& dm_;
};

} // namespace qv
