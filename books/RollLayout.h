#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace qv {

class Report;
class ReportBand;
struct CompanyHeading;

// The pieces of the notes printed on the 80 mm roll at the counter and at
// the cashier: sale and order receipts, return notes, exchange fichas and
// the closing listings.
class RollLayout {
public:
    // The roll: margins 5 mm and 2 mm at the right, Arial 7.
    static void paper(Report& report);
    // Its printable width in mm.
    static double width();
    // A stored CPF or CNPJ as the printouts show it: 14 digits with the
    // CNPJ's separators, 11 with the CPF's, any other text as it stands.
    static QString shownDocument(const QString& number);
    // "Cliente", "CNPJ/CPF" and "Fone:" lines from `y`, 13 mm in all; the
    // documents print one over the other (a client has only one of them),
    // each with its separators.
    static void clientLines(ReportBand& band, double y, const QString& nome,
                            const QStringList& documents, const QString& fone);
    // The head of a sale's or an order's receipt: the seller as
    // ShopHeadingLayout::rollSeller prints it (its logo or its name, its
    // address and CNPJ), "VENDA Nº :" with the number (element
    // `numberName`), "Data:" with the date, a rule and the client's lines.
    struct ReceiptHead {
        QString number;
        QString numberName;
        QDate data;
        QString clienteNome;
        QStringList documents;
        QString clienteFone;
    };
    static void receiptHead(Report& report, const CompanyHeading& shop, const ReceiptHead& head);
    // A "label : value" line of a total, the value right-aligned.
    static void totalLine(ReportBand& band, double y, const QString& label, const QString& value);
    // The summary of a receipt: a rule, one line per payment at the left
    // and the totals ("label", value) at the right, at least `minHeight` mm.
    static void paymentSummary(Report& report, const QStringList& payments,
                               const std::vector<std::pair<QString, QString>>& totals,
                               double minHeight);
};

} // namespace qv
