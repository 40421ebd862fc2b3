#pragma once
#include "data/AuditRow.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace qv {

class Connection;
class Tdm;

// The title of a grouped bank slip: the "BB" title under the group's number
// that took the place of its sales' open titles (the sales keep the number
// in `venda_agrupada`).
struct GroupedSlip {
    int cod = 0;
    QString tipo;
    QString grupo; // the group's number, the title's `doc`
    int cliente = 0;
    double valor = 0.0;
    QDate vencto;
    bool settled = false; // a settlement date or money received on it
    // What each sale brought to the slip, kept to be given back (sale
    // number and amount, in sale order); empty for a slip an earlier version
    // grouped, which kept nothing.
    std::vector<std::pair<QString, double>> shares;
    // The sales of the slip (those of `shares`, or for a slip that kept
    // nothing the sales that name its number).
    QStringList sales;

    // "BB 050325 101530 de R$ 200,00".
    QString title() const;
    // Whether its going gives its sales their own titles back: it is open
    // and kept what they owed.
    bool givesBack() const { return !settled && !shares.empty(); }
};

// A grouped bank slip's title going while its sales still owe: the sales
// get back the titles the slip took the place of, so that the client owes
// what the sales owe, never nothing.
class GroupedSlips {
public:
    // The slip a sale's titles went into, while its title stands (a settled
    // one first); none when the sale is in no group or the title is gone.
    // `lock`: the title's row stays locked to the end of the transaction.
    static std::optional<GroupedSlip> ofSale(Connection& connection, const QString& vendaI,
                                             bool lock);
    // The slip title `cod` is; none when it is no grouped slip's title.
    static std::optional<GroupedSlip> ofTitle(Connection& connection, int cod, bool lock);

    // Deletes the slip's title, open, and gives each of its sales back the
    // titles the slip took the place of, as they were; the sales leave the
    // group. One "DOC. RECEBER" audit row per sale, made from `like` (its
    // date, operator and note). Inside the caller's transaction; nothing
    // for a slip that gives nothing back.
    static void release(Tdm& dm, const GroupedSlip& slip, const AuditRow& like);

    // What the clerk is told once the slip's title went by "Excluir" in
    // "Contas a Receber": which sales it held, and whether they have their
    // titles back.
    static QString deletedText(const GroupedSlip& slip);

    // "A", "A e B", "A, B e C".
    static QString listed(const QStringList& items);
};

} // namespace qv
