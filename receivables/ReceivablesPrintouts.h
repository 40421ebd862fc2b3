#pragma once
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
