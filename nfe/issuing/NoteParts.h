#pragma once
#include "nfe/issuing/IssuingFields.h"
#include "nfe/model/Fixed4.h"

#include <QDate>
#include <QString>
#include <functional>

namespace qv {
class Connection;
}

namespace qv::nfe {

class TNFe;
class TEndereco;
class TQvNFe;
class NotaFiscal;

// What the builds take besides the fields: the fixed parties the shop's
// configuration names and the draw of the note's numeric code.
struct BuildOptions {
    // The random code of the access key for a number (tests pin it).
    std::function<int(int nNF)> numericCode;
    QString autXmlCnpj; // NFC-e: the outside party allowed to fetch the XML
    QString respTecCnpj, respTecContato, respTecEmail, respTecFone; // NF-e
};

// The parts both issuing builds fill alike, and the readings of the fields'
// texts: a text that does not hold what it should raises the platform's
// conversion error, before anything is sent.
class NoteParts {
public:
    static int integerOf(const QString& text);
    // An empty text reads as 0 (a field the shop left blank).
    static int integerOrZero(const QString& text);
    static QDate dateOf(const QString& text);

    // Appends the note and fills model, series, number and numeric code.
    static NotaFiscal& appendNote(TQvNFe& component, const IssuingFields& f,
                                  const BuildOptions& options);
    // `emit` with its address and regime.
    static void fillIssuer(TNFe& n, const IssuingFields& f);
    // The recipient's address from the "Destinatário" edits.
    static void fillRecipientAddress(TEndereco& address, const IssuingFields& f);
    // One item per movement group, with ICMS by the one item rule, PIS and
    // COFINS 99 at zero (and IPI 99 when `withIpi`); the ICMS totals are the
    // items' sums. `unitOfTotal`: the unit value is the total over the
    // quantity (NFC-e) instead of the movement's unit price (NF-e).
    static void fillItems(Connection& connection, TNFe& n, const IssuingFields& f, bool unitOfTotal,
                          bool withIpi);
    // Header totals besides ICMS: products and note from the fields.
    static void fillTotals(TNFe& n, const IssuingFields& f);
    // The retirada and entrega groups left out.
    static void clearPlaces(TNFe& n);
};

} // namespace qv::nfe
