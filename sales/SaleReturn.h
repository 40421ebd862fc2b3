#pragma once
#include "platform/db/Query.h"
#include "sales/ReturnNote.h"

#include <QString>
#include <QStringList>

namespace qv {

class Tdm;

// Goods a customer brings back from a closed sale. Each sale found starts a
// return document, numbered "ddmmyy hhnnss" from the moment it was found
// (the next free second when another document has that number: no two
// returns share one) and tied to the sale (`vendadevolucao`) by its first
// item; every item returned during the visit is an 'ED' movement of that
// document (payee 3, no salesperson) that raises the product's stock, at the
// sale's price less the part of the sale's discount its units carried (the
// row's `desconto`), so that it is worth what the buyer paid. Each
// command runs in one transaction and lists the rows afresh once it is
// committed.
class SaleReturn {
public:
    // A row of the sold-items list.
    struct SoldItem {
        int produto = 0;
        QString und;
        double qtd = 0.0;
        double VlrUnit = 0.0;
    };

    explicit SaleReturn(Tdm& dm);
    ~SaleReturn();

    // The sale's 'SV' items and this visit's returned items, with the
    // product names (columns documento, data, produto, nome, und, qtd,
    // VlrUnit, VlrTotal).
    Query& soldItems() { return sold_; }
    Query& returnedItems() { return returned_; }

    // The closed sale of that number (open and cancelled sales are not
    // found); `dm.venda` is left on it. When found, starts a new return
    // document and lists the sale's items; otherwise nothing changes.
    bool findSale(const QString& vendaI);
    const QString& saleNumber() const { return vendaI_; }
    const QString& returnNumber() const { return documento_; }

    // What may still come back of a product of the sale found: what the
    // sale sold of it less what came back of it under every return of the
    // sale, this one's and earlier ones' (0 before a sale is found).
    // AppError kSaleNotClosed when the sale was cancelled since it was found.
    double returnable(int produto);

    // A sale found and cancelled since: what it sold and did not come back
    // went back into stock with the cancellation, its returns went with it,
    // and nothing of it may come back.
    static inline const QString kSaleNotClosed = QStringLiteral("Venda Cancelada: Nada a Devolver");

    // Returns `typedQuantity` of a sold item: the movement, the stock and
    // two audit rows, and the return tied to its sale. The text must be a
    // number (else ConversionError), a quantity QuantityRefusal lets pass
    // and at most what returnable() gives (else AppError "Quantidade
    // Inválida"), of a sale still closed (else AppError kSaleNotClosed). The
    // sale's rows stay locked until the end, as a cancellation locks them:
    // a return and a cancellation of the same sale never overlap. A return
    // whose NF-e stands (authorised, or sent and unanswered) takes no more
    // (AppError naming the note).
    void returnItem(const SoldItem& item, const QString& typedQuantity);

    // Takes every return of the product in this document back: its rows go,
    // the quantity leaves stock again and two audit rows say so. False when
    // the document holds no return of it. A return whose NF-e stands keeps
    // its rows (AppError naming the note and the event that cancels it),
    // looked for under the lock the note's hold takes.
    bool removeItem(int produto);

    // Sum of the returned totals of the document.
    double returnTotal();

    // The note of the document: writes its "DEVOLUÇÃO" audit row with the
    // total at this moment and returns what the note prints. AppError
    // kSaleNotClosed when the sale was cancelled since it was found.
    ReturnNote note();

private:
    ReturnNote noteOnce();
    bool removeItemOnce(int produto);
    void returnItemOnce(const SoldItem& item, const QString& typedQuantity);
    double returnableOnce(int produto);
    void requireClosed(bool lock);
    QString auditNote() const;
    void listReturned();
    Tdm& dm_;
    Query sold_;
    Query returned_;
    QString vendaI_;
    QString documento_;
};

} // namespace qv
