#pragma once
#include "books/FiscalNotes.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace qv {

class Connection;
class Tdm;

// One new row of `docreceber` by the columns its writers fill. A null value
// stores no value, as do the columns not listed here (the settlement, the
// charges and the bank slip come later).
struct ReceivableTitle {
    QVariant cliente;
    QVariant tipo;
    QVariant doc;
    QVariant nf;
    // The series of the client's exit note the title belongs to (empty for
    // a note without one), beside `cliente` and the note number its `nf`
    // names (see noteTitles); null for a title of no registered note.
    QVariant nfserie;
    QVariant emissao;
    QVariant vencto;
    QVariant valor;
    QVariant liquido;
    QVariant localcob;
    QVariant N_Numero;
    QVariant banco;
    QVariant ag;
    QVariant ContaCorrente;
    QVariant cheque;
    QVariant obs;
    QVariant comissao;
    QVariant vendedor;
    QVariant empresa;
};

// A debtor's own terms (`clientes.dias` and `perc`), those of a card
// operator or an agreement: its titles fall due `dias` days after the sale
// and bring in `perc` percent less.
struct ClientTerms {
    int dias = 0;
    double perc = 0.0;

    // Whether the debtor has terms of its own; otherwise the kind of payment
    // sets the due date and the title brings in its whole amount.
    bool own() const { return dias >= 1; }
    // The first due date under the debtor's terms.
    QDate dueDate(const QDate& from) const { return from.addDays(dias); }
    // What a title of `valor` brings in: less the percentage, to the cent,
    // under terms of its own; the whole amount otherwise.
    double net(double valor) const;
};

// The one writer of receivable titles: every row of `docreceber` that the
// counter, the cashier, the grouped bank slip, a partial settlement or the
// hand entry adds is inserted here, inside the caller's transaction.
class ReceivableTitles {
public:
    // The terms of each debtor, read in one statement; a code without a
    // client row has none.
    static std::map<int, ClientTerms> clientTerms(Connection& connection,
                                                  const std::set<int>& debtors);

    // The titles of a sale: its number alone or followed by "-" and the
    // instalment, whoever the debtor; "000563" of another seller or a longer
    // number sharing the digits are other documents. A condition on
    // `docreceber` and its values.
    static QString saleTitles();
    static QVariantList saleTitleValues(const QString& vendaI);

    // A title is an exit note's when its `nf` names the note's number: the
    // database's rule `nota_do_titulo` (its letters and digits up to the
    // first other character: "50", "50-1", "50/2" name nº 50, never "501";
    // a sale's number, "123-000002", names none), by which the set-up ties
    // them too. The condition that chooses the titles of number `documento`
    // by the column `nf` (an alias's, "D.nf"), and its values in order.
    static QString noteTitles(const QString& nf = QStringLiteral("nf"));
    static QVariantList noteTitleValues(const QString& documento);

    // The exit note a title of client `cliente` whose `nf` is `nf` is of:
    // the number it names and the series the client holds that number in
    // (none when the client holds no such note, or no number is given).
    struct TitleNote : HeldSeries {
        QString documento;
    };
    static TitleNote noteOf(Connection& connection, const QVariant& cliente, const QString& nf);

    // Ties to the client's exit note of number `documento` and series
    // `serie`, just registered, the client's titles typed with its number
    // before it was (tied to no note yet).
    static void adoptUntied(Connection& connection, int cliente, const QString& documento,
                            const QString& serie);

    // Ties the titles that `condition` chooses (its values bound in order)
    // to series `nfserie` of their note (null: to no note): a note moved
    // onto another series takes its titles with it.
    static void setNoteSeries(Connection& connection, const QString& condition,
                              const QVariantList& values, const QVariant& nfserie);

    // Inserts the rows in one statement (nothing for none).
    static void insert(Connection& connection, const std::vector<ReceivableTitle>& rows);

    // Inserts one row through the shared dataset, which refuses an empty
    // required column and cuts texts to their widths; returns its key.
    static int post(Tdm& dm, const ReceivableTitle& row);

    // A sale whose open titles a grouped bank slip takes in: its number and
    // the client whose titles they are.
    struct GroupedSale {
        QString vendaI;
        int cliente = 0;
    };
    // Keeps, under the slip's number `grupo`, a copy of each sale's open
    // titles (its number alone or with an instalment, of its client), by
    // the columns a title is written with: the slip's title takes their
    // place, and its sales get them back by restoreGrouped when it goes.
    static void keepGrouped(Connection& connection, const QString& grupo,
                            const std::vector<GroupedSale>& sales);
    // What group `grupo` kept of each of its sales, in sale order: the sale
    // and the sum of its titles. Empty for a group that kept nothing (one an
    // earlier version made).
    static std::vector<std::pair<QString, double>> groupedShares(Connection& connection,
                                                                 const QString& grupo);
    // Inserts again, as they were, the titles group `grupo` kept, and
    // forgets them: the sales owe what they owed before the group.
    static void restoreGrouped(Connection& connection, const QString& grupo);

    // The rest of a partly paid title: a new title `doc` with the paid
    // title's client, kind, due date, collection and cheque, issued on
    // `emissao` for `rest` (a copied date or amount that was empty stays
    // empty) and noted `obs`.
    static void insertRemainder(Connection& connection, int paidTitle, const QString& doc,
                                const QString& obs, const QDate& emissao, double rest);
};

} // namespace qv
