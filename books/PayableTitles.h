#pragma once
#include <QVariant>
#include <vector>

namespace qv {

class Connection;
class Tdm;

// One new row of `docpagar` by the columns its writers fill. A null value
// stores no value, as do the columns not listed here (the settlement and
// the authorisation come later).
struct PayableTitle {
    QVariant fornecedor;
    QVariant fixa;
    QVariant tipo;
    QVariant doc;
    QVariant nf;
    QVariant emissao;
    QVariant vencto;
    QVariant valor;
    QVariant localcob;
    QVariant vlrjuros;
    QVariant percjuros;
    QVariant multa;
    QVariant descontopgto;
    QVariant pgtoI;
    QVariant plconta;
    QVariant banco;
    QVariant ag;
    QVariant contacorrente;
    QVariant cheque;
    QVariant obs;
    QVariant Operador;
    QVariant Data_Operacao;
    QVariant Hora_Operacao;
    QVariant vale;
    // The series of the entry note the title belongs to (empty for a note
    // without one), beside `fornecedor` and the note number its `doc`
    // begins with; null for a title of no note.
    QVariant nfserie;
};

// The one writer of payable titles: every row of `docpagar` (the hand
// entry, the rest of a partial payment, the fiscal-note register's
// instalments) is inserted here, inside the caller's transaction.
class PayableTitles {
public:
    // Inserts the rows in one statement (nothing for none).
    static void insert(Connection& connection, const std::vector<PayableTitle>& rows);

    // Inserts one row through the shared dataset, which refuses an empty
    // required column and cuts texts to their widths; returns its key.
    static int post(Tdm& dm, const PayableTitle& row);

    // Ties the titles that `condition` chooses (its values bound in order)
    // to the note of supplier `fornecedor` and series `nfserie`: a note
    // moved onto another party or series takes its titles with it.
    static void setNote(Connection& connection, const QString& condition,
                        const QVariantList& values, int fornecedor, const QString& nfserie);
};

} // namespace qv
