#pragma once
#include "data/ShopParameters.h"
#include <QDate>
#include <QString>
#include <optional>

namespace qv {

class Query;
class Tdm;

// Issues the bank slips of the collecting account: every open title of the
// selection that has no barcode yet gets its bank title number, barcode,
// typeable line and announced charges, numbered from the account's next
// number. Only the account described "BRADESCO" issues slips.
class SlipIssue {
public:
    // Titles by a document number's beginning, or else by a period of
    // issue dates and optionally one client.
    struct Selection {
        QString doc;
        QDate first;
        QDate last;
        std::optional<int> client;
    };

    // Fine percent and interest percent a month of the company.
    struct Rates {
        double multa = 0.0;
        double juros = 0.0;
    };

    explicit SlipIssue(Tdm& dm);

    CompanyHeading company() const;
    Rates rates() const;

    // One transaction for the batch: the account row is locked while the
    // numbers are drawn, so two workstations never give out the same one.
    // Every slip is built before anything is written; a title that cannot
    // be encoded refuses the whole batch. `batchTime` is the time of day the
    // audit rows carry. Returns how many slips were issued. Throws AppError.
    int issue(const QString& conta, const Selection& selection, const QString& batchTime);

    // Opens `q` on the open titles of the selection in the account, issued
    // now or before, with their client and the account's wallet, by due date.
    void openPrintRows(Query& q, const QString& conta, const Selection& selection) const;

    // The account code of a description (the account combo's text).
    std::optional<QString> accountOf(const QString& descricao) const;
    // Description of the company's bank account (`parametros.contabanco`).
    QString companyAccountDescription() const;
    // The account's next bank title number (0 when it holds none).
    qint64 nextNumber(const QString& conta) const;
    // Sets the account's next number by hand.
    void setNextNumber(const QString& conta, qint64 number) const;

    static constexpr const char* kBankAccount = "BRADESCO";

private:
    Tdm& dm_;
};

} // namespace qv
