#pragma once
#include "serviceorders/OrderBook.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <optional>

namespace qv {

class Tdm;

// The prescription row `pedidosot` of an optics work order.
struct Prescription {
    // 'N' Nylon, 'A' Acetato, 'P' Parafusos, 'M' Aro Metal; none chosen is
    // stored as null.
    std::optional<QChar> armacaoO;
    // The 20 prescription values, the addition and the four frame
    // measures, by column; a column absent or without value is null.
    QHash<QString, std::optional<double>> values;
    // The lens options chosen ("Resina", "Poli", ...), by column.
    QSet<QString> lensOptions;

    // Columns of `values` in the order of the form: far right, far left,
    // near right, near left, each "Esferico", "Cilindrico", "Eixo", "DNP",
    // "CO"; then "adicao", "armacaoP", "armacaoE", "armacaoA", "armacaoB".
    static const QStringList& valueColumns();
    static const QStringList& lensColumns();
};

// A frame or lens found for the order.
struct OpticsProduct {
    int codigo = 0;
    QString nome;
};

// The steps of the optics window ("O.T."): opening a work order, finding
// frame and lens, loading an order and saving it with its prescription.
class OpticsOrderEntry {
public:
    explicit OpticsOrderEntry(Tdm& dm) : dm_(dm), book_(dm) {}

    int newOrder(const QString& hora) { return book_.create(QLatin1Char('O'), hora); }

    // An active product by its barcode or its whole code.
    std::optional<OpticsProduct> findProduct(const QString& typed);

    // The order's prescription row, or nothing.
    std::optional<Prescription> prescription(int pedido);

    struct SaveRequest {
        int pedido = 0;
        QString clientText;
        int frame = 0; // product code; 0: no frame
        int lens = 0;  // 0: no lens
        Prescription rx;
        QDate datap;
        QString horap;
        QString obs;
        QString hora;
    };
    enum class SaveOutcome { Saved, NoClient, NotListed };
    struct SaveResult {
        SaveOutcome outcome = SaveOutcome::Saved;
        double total = 0;
    };
    // "Gravar", in one transaction: the order's items and prescription are
    // replaced by the frame and lens and the prescription given, with their
    // audit rows, and the order is saved with `subtotal` = `total` = the sum
    // of its items. Only an order of the list (state 0 or 2) is saved.
    SaveResult save(const SaveRequest& request);

private:
    void writeItem(int pedido, int produto, const QVariant& cliente, const QString& hora);
    Tdm& dm_;
    OrderBook book_;
};

} // namespace qv
