#pragma once
#include <QString>

namespace qv {

class Tdm;

// The payment authorization of a payable title: an operator with full
// access to payables toggles its flag between "S" and "N"; each toggle
// records the day and who made it.
class PaymentAuthorization {
public:
    static const QString kRefused;        // "Contate o Administrador"
    static const QString kRefusedCaption; // "Operação não Autorizada"

    explicit PaymentAuthorization(Tdm& dm) : dm_(dm) {}

    bool mayAuthorize(const QString& userName);
    // The flag after the toggle ("S" or "N"); empty when the title is gone.
    QString toggle(int cod, const QString& userName);

private:
    Tdm& dm_;
};

} // namespace qv
