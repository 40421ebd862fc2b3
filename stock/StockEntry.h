#pragma once
#include "books/StockUpdate.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

class Tdm;

// The product columns a stock movement needs.
struct StockProduct {
    int codigo = 0;
    QString nome;
    QString undint;
    QString undext;
    double qtdemb = 1.0;
    double compra = 0.0;
    double venda = 0.0;
};

// A quantity and unit price as stored: in the product's internal unit.
struct StoredQuantity {
    QString und;
    double qtd = 0.0;
    double VlrUnit = 0.0;
};

// The entry panel of the stock window as typed: dates as "dd/mm/yyyy",
// amounts as the operator wrote them, the type as its list text.
struct StockEntryTexts {
    QString tipo;
    QString data;
    QString documento;
    // `documento` is the number the window proposed from the moment (not
    // one typed, nor one already given to an earlier item): the save gives
    // it, or the next free second when another document took it meanwhile.
    bool documentoProposed = false;
    QString cliente;
    // The series of the supplier's entry note a purchase typed with its
    // number is an item of, as "Série" shows it (FiscalNotes::seriesText);
    // empty when none is chosen.
    QString nfserie;
    QString produto;
    QString und;
    QString qtd;
    QString unitario;
    QString total;
    QString baseIcms;
    QString vlrIcms;
};

// Recording one stock movement item by hand, and the lookups behind the
// stock window's entry fields.
class StockEntry {
public:
    explicit StockEntry(Tdm& dm) : dm_(dm) {}

    // The 21 movement types the window offers, as their texts, in order.
    static QStringList typeTexts();
    // The type code of a list text ("EC - ENTRADA POR COMPRA" gives "EC").
    static QString typeCode(const QString& text) { return text.left(2); }
    // Whether a user of that level in the parameters area may record the
    // type: the full level any of the 21, any other SC, SB and ED only.
    static bool mayEnter(QChar level, const QString& typeText);
    // The refusal of a type the user may not record.
    static QString typeRefusal(QChar level);
    // The logged-in user's level in the parameters area, read afresh.
    QChar userLevel();

    // The counterpart of a type: a client for exits (and transfers), a
    // supplier for entries.
    static bool counterpartIsClient(const QString& typeText);
    // The counterpart's name; nothing when the code is no whole number or
    // no such client or supplier exists.
    std::optional<QString> counterpartName(const QString& typeText, const QString& code);
    // "Cliente não Localizado" or "Fornecedor não Localizado".
    static QString counterpartMissing(const QString& typeText);

    // The product of a barcode, else of a code; nothing when neither finds
    // one.
    std::optional<StockProduct> findProduct(const QString& typed);
    // The product of a code; nothing when there is none.
    std::optional<StockProduct> product(int codigo);

    // The unit price proposed for an item: an exit sells at `venda`; an
    // entry buys a package at `compra`, a unit at `compra` / `qtdemb`.
    static double proposedPrice(const StockProduct& product, QChar direction, const QString& unit);
    // A quantity in `unit` as stored: a unit other than the product's
    // internal one is a package of `qtdemb` internal units.
    static StoredQuantity stored(const StockProduct& product, const QString& unit, double quantity,
                                 double unitPrice);

    // The refusal of an item's values, naming the field: a quantity that
    // `QuantityRefusal` refuses (none, below none or above the largest); an
    // amount that `AmountRefusal` refuses. Empty when they pass.
    static QString valueRefusal(double qtd, double unitario, double total, double baseIcms,
                                double vlrIcms);

    // The series of the supplier's entry note of number `documento` a
    // purchase ("EC", the kind a note's items are written with) of
    // supplier `code` is an item of, as "Série" lists them: none for
    // another kind, a code that is no whole number or a number the supplier
    // holds no entry note of; a cancelled note's marked (HeldSeries::texts).
    QStringList noteSeries(const QString& typeText, const QString& code, const QString& documento);

    // Records the item: the movement, the product's stock (and, for a
    // purchase, its reactivation) and the audit row, all or nothing. A type
    // the user may not record, or a value `valueRefusal` refuses, is refused
    // with its message (returned, nothing written); a text that is no value
    // throws its conversion error. A purchase typed with the number of one
    // of its supplier's entry notes is that note's item from the moment it
    // is written, of the series "Série" shows where the supplier holds the
    // number in several (refused, asking the série, when none is shown);
    // refused, naming the note, when that note is cancelled. An item with
    // no document, or with a proposed one, gets a number no other document
    // has (GeneratedNumbers); `documento` receives the document written.
    // A document whose note stands (LiveNotes::itemRefusal: authorised, or
    // sent and never answered; a sale's exits answer for the sale) takes no
    // item: refused naming the note.
    QString record(const StockEntryTexts& typed, StockChange* change = nullptr,
                   QString* documento = nullptr);

private:
    Tdm& dm_;
};

} // namespace qv
