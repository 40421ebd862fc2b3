#pragma once
#include "routines/AmountBounds.h"

#include <QDate>
#include <QString>

namespace qv {

class Tdm;

// Registers a person by CPF and short name without the full client
// registry. The caller reads the client from `dm.clientes`, which is left
// open on the rows of the CPF.
class QuickClientRegistration {
public:
    explicit QuickClientRegistration(Tdm& dm) : dm_(dm) {}

    struct Contact {
        bool found = false;
        QString contato, fone1, email;
        QDate dtnasc; // null when none
    };
    // Opens `dm.clientes` on the clients of that CPF (digits) and gives the
    // first one's contact data.
    Contact lookUp(const QString& cpf);

    enum class Outcome { Missing, InvalidCpf, Existing, Inserted, Refused };
    // Missing when CPF or short name is empty, InvalidCpf when the CPF is
    // no whole valid CPF, Refused (refusal() naming the field) for a text
    // longer than its column or a phone holding anything but digits;
    // Existing (nothing written) when a client has the CPF; otherwise
    // inserts the person with its audit row, both or neither, and leaves it
    // as the current row of `dm.clientes`.
    Outcome save(const QString& cpf, const QString& shortName, const QString& fone1,
                 const QDate& dtnasc, const QString& email);
    // Why the last save was Refused, and the caption of the field refused.
    const QString& refusal() const { return refusal_.message; }
    const QString& refusedField() const { return refusal_.field; }

private:
    Tdm& dm_;
    FieldRefusal refusal_;
};

} // namespace qv
