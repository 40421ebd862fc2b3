#pragma once
#include "books/FiscalNotes.h"

#include <QString>
#include <QStringList>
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
    // A payable is an entry note's when its `doc` names the note's number:
    // the database's rule `nota_da_conta` (its letters and digits up to the
    // first other character: "810", "810-003", "810/2" name nº 810, never
    // "8100"; "12A-1" names nº 12A), by which the set-up ties them too. The
    // condition that chooses the titles of number `documento` by the column
    // `doc` (an alias's, "D.doc"), and its values in order.
    static QString noteTitles(const QString& doc = QStringLiteral("doc"));
    static QVariantList noteTitleValues(const QString& documento);

    // Whether a title's `doc` names note nº `documento` by that rule.
    static bool namesNote(Connection& connection, const QString& doc, const QString& documento);

    // The entry note a title of supplier `fornecedor` whose `doc` is `doc`
    // is of: the number it names and the series the supplier holds that
    // entry note in (none when it holds no such note, or no number is given).
    struct TitleNote : HeldSeries {
        QString documento;
    };
    static TitleNote noteOf(Connection& connection, const QVariant& fornecedor, const QString& doc);

    // Ties to the supplier's entry note of number `documento` and series
    // `serie`, just registered, the supplier's titles typed with its number
    // before it was (tied to no note yet).
    static void adoptUntied(Connection& connection, int fornecedor, const QString& documento,
                            const QString& serie);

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
