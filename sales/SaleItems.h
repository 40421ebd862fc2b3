#pragma once
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace qv {

class Tdm;

// The items of the open sale at the checkout: finding a product by its
// barcode or code, writing an item, the item count and total, cancelling an
// item and the two lines each item shows in the item list.
class SaleItems {
public:
    struct Product {
        enum class Outcome { Found, NotFound, Inactive };
        Outcome outcome = Outcome::NotFound;
        int codigo = 0;
        QString nome;
        double venda = 0.0; // sale price
    };

    struct Item {
        int seq = 0;
        int produto = 0;
        QString nome;
        double qtd = 0.0;
        double unit = 0.0;
        double total = 0.0;
    };

    struct Totals {
        int itens = 0;
        double total = 0.0;
    };

    explicit SaleItems(Tdm& dm) : dm_(dm) {}

    // Reopens `dm.produtos` on the products whose barcode is the typed text
    // or whose code is its number (0, matching none, when it is no number);
    // the first row found is taken.
    Product findProduct(const QString& typed);

    // The quantity as typed ("Qtd", a number in the shop's format, above
    // zero and at most 999.999); throws the ConversionError that names the
    // field.
    static double quantity(const QString& typed);
    // The unit price of the item: the price field ("Unitário R$") less the
    // item discount per unit ("Desc R$") when one is typed, in cents. Throws
    // the ConversionError that names the field, and the AppError of
    // discountRefusal when the discount is more than the price.
    static double unitPrice(const QString& priceText, const QString& discountText);
    // The refusal of an item discount per unit above the unit price, naming
    // "Desc R$" and both amounts; empty when the item stays at 0,00 or more.
    static QString discountRefusal(double price, double discount);

    // Writes item `seq` of the sale through `sp_i_movvenda`; the total is
    // quantity times unit, in cents. Returns the item as written. A quantity
    // `quantity` would refuse is refused (AppError), nothing written; so is
    // an item of a sale that is no longer open (closed at another counter,
    // or cancelled), naming the sale's standing note when it has one.
    Item IncluirItemVenda(const QString& vendaI, int seq, int produto, double qtd, double unit);
    // The same, reading back the sale's item count and total with it, in
    // one round trip.
    std::pair<Item, Totals> addItem(const QString& vendaI, int seq, int produto, double qtd,
                                    double unit);

    Totals TotalizarVenda(const QString& vendaI);

    // Deletes item `seq` of the sale (none when no item has that number);
    // refused as an item written is when the sale is no longer open.
    void cancelItem(const QString& vendaI, int seq);
    // The sale's items in sequence order, with their product names.
    std::vector<Item> items(const QString& vendaI);

    // The item list's two lines of an item: "001 - 101 NAME" and
    // "<quantity>x<unit>" + eleven blanks + "<total>".
    static QStringList itemLines(const Item& item, const QString& quantityText);
    // The same with the quantity as a plain number (a list rebuilt).
    static QStringList itemLines(const Item& item);

private:
    Tdm& dm_;
};

} // namespace qv
