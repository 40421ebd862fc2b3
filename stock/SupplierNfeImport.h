#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

class Tdm;

// The import of a supplier's NF-e file into the shop's books: the supplier
// and the products (registered when new), one purchase entry per item with
// the product's stock, the entry note and one payable per duplicate of its
// billing, each with its audit rows, in one transaction per file. Imports
// on several terminals take their turn; a note already registered for the
// number, series and supplier is refused and nothing is written, so a file
// imported twice, or on two terminals at once, is imported once, while the
// supplier's note of the same number in another series is a note of its own.
class SupplierNfeImport {
public:
    explicit SupplierNfeImport(Tdm& dm) : dm_(dm) {}

    // The names (without folder) of the folder's files whose name ends in
    // ".xml" in any letter case, sorted.
    static QStringList ListarArquivos(const QString& folder);

    // Reports each step's progress text.
    using Progress = std::function<void(const QString&)>;

    // Imports the file. Empty when imported; otherwise the message that
    // says why nothing was written ("Erro ao carregar XML: " and the reason
    // for a file that does not read, "Nota Fiscal já Cadastrada", an item of
    // no quantity or a value below zero, a quantity or amount that is not
    // the plain decimal number an NF-e writes, a text with a character an
    // NF-e does not take, a series of more than three digits, an NFC-e, the
    // shop's own note). A note that may not be the shop's purchase (one of
    // the test environment, without fiscal value; an entry note of the
    // supplier's own; a return of goods; one addressed to anyone but the
    // shop) is asked about first through the dialog service; answered No,
    // it gives cancelled(). A refused statement throws, and nothing is
    // written.
    QString ImportarXMLNFe(const QString& path, const Progress& progress = {});

    // What the import gives when the operator declined it.
    static QString cancelled();

    // The server-wide lock an import holds from its first read to its end.
    static QString lockName();

private:
    Tdm& dm_;
};

} // namespace qv
