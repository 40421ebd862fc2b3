#pragma once
#include <QString>
#include <QStringList>

namespace qv {

class Tdm;

// Steps of the product groups over `dm.grupos`: a two-level tree where a
// main group has a 2-digit code and a sub-group a 4-digit code whose first
// two digits name an existing main group.
class GroupRecords {
public:
    explicit GroupRecords(Tdm& dm);

    // The list becomes every group in code order.
    void listAll();
    bool exists(const QString& code) const;
    // The main group of a 4-digit code, else empty.
    static QString parentOf(const QString& code);

    // The messages leaving the code field shows, in order, when the
    // description holds text (empty: the code fits the tree).
    QStringList exitMessages(const QString& code) const;
    // The first tree rule a new code breaks, as its message; empty when it
    // may be inserted.
    QString insertRefusal(const QString& code) const;

    // Inserts the group with its audit row 'I', both or neither.
    void insert(const QString& code, const QString& description);
    // Renames the group with its audit row 'A'; false (nothing written)
    // when no group has the code.
    bool rename(const QString& code, const QString& description);
    // Whether a product or a sub-group refers to the group.
    bool inUse(const QString& code) const;
    enum class RemoveOutcome { Removed, InUse };
    // Deletes the group with its audit row 'E', unless it is in use.
    RemoveOutcome remove(const QString& code, const QString& description);

    static inline const QString WrongLength = QStringLiteral("Preenchimento Incorreto...");
    static inline const QString Duplicate = QStringLiteral("Conta já Cadastrada");
    static inline const QString NoParent = QStringLiteral("Conta Superior não Localizada");

private:
    void audit(char operation, const QString& code, const QString& description) const;
    Tdm& dm_;
};

} // namespace qv
