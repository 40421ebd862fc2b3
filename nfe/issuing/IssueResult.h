#pragma once
#include <QString>
#include <QStringList>

namespace qv::nfe {

// What an issue command leaves for the window to show.
struct IssueResult {
    bool authorised = false;
    // A refusal before the send, or "cStat - xMotivo" of a note that came
    // back without a protocol; empty when authorised.
    QString message;
    QString key;
    QString protocol;
    QString receipt;
    // The lines the window appends to "Dados".
    QStringList dados;
    // The note is recorded, but printing it or saving its PDF failed.
    QString printFailure;
};

} // namespace qv::nfe
