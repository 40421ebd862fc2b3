#pragma once

#include "nfe/model/TGerador.h"
#include "nfe/services/messages/TInfEvento.h"

#include <QString>

namespace qv::nfe {

// What the field rows of one event read while it is written.
struct TEventWriting {
    const TInfEvento& event;
    QString versao; // the request's version, written as verEvento
    QString author; // digits of the author document to write
};

// The author document of an event: the digits of its CNPJ, or the issuer's
// taken from the key when it has none; a 14-digit document on a key whose
// series (910 to 969) marks an issuer with a CPF keeps its last 11 digits,
// except for the recipient's manifestations.
QString EventAuthorDocument(const TInfEvento& event);

// cOrgao to verEvento, common to every event.
void WriteEventCommonFields(TGerador& gerador, const TEventWriting& writing);

// descEvento and the fields of the event's type, inside detEvento.
void WriteEventDetail(TGerador& gerador, const TEventWriting& writing);

} // namespace qv::nfe
