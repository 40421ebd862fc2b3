#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace qv::test {

// What the fake tax authority checks in a message it receives, usable on
// its own too: the message against its official schema, every XML-DSig
// signature with xmlsec (against a trusted CA), and the hash of every
// NFC-e QR code with the shop's security codes (CSC).
struct CheckSettings {
    QString TrustedCaPem;          // signatures must chain to this CA
    QMap<int, QString> CscByToken; // CSC by its token id, for NFC-e QR codes
};

struct CheckResult {
    QString Message; // name of the message element checked ("enviNFe", ...)
    QString Schema;  // schema file used; empty when there is none
    // The schemas of each event's details (e110111_v1.00.xsd, ...), found
    // in the folder of the envelope's package, in document order.
    QStringList DetailSchemas;
    int Signatures = 0;   // signatures verified
    int QrCodes = 0;      // NFC-e QR codes checked
    QStringList Problems; // empty when everything passed
    bool Ok() const { return Problems.isEmpty(); }
};

// A note the authority refuses: its key and the authority's status and
// text of the first rule it breaks.
struct NoteRefusal {
    QString Key;   // the note's access key
    int TpAmb = 2; // the note's environment
    int CStat = 0;
    QString XMotivo;
};

// An event the authority refuses for its date: its key, type, sequence
// and the authority's status and text.
struct EventRefusal {
    QString Key;
    QString TpEvento;
    int NSeqEvento = 1;
    int COrgao = 35;
    int TpAmb = 2;
    int CStat = 0;
    QString XMotivo;
};

namespace AuthorityChecks {

// The folder of the official schema packages (PL_009_V4, ...).
QString SchemasFolder();

// The schema of a message element, by its name (and, for events, the type
// of its first event); empty for a message with no schema in the folder
// (the NFC-e CSC administration and the taxpayer query).
QString SchemaFor(const QString& messageName, const QString& eventType = QString());

// Every problem libxml2 finds validating the XML against the schema file.
QStringList ValidateAgainstSchema(const QByteArray& xml, const QString& schemaPath);

// Verifies each Signature of the XML by xmlsec, the signer's certificate
// chained to the trusted CA; `count` receives how many were found.
QStringList VerifySignatures(const QByteArray& xml, const QString& trustedCaPem,
                             int* count = nullptr);

// Checks the hash of the QR code of each NFC-e (model 65) in the XML.
QStringList CheckQrCodes(const QByteArray& xml, const QMap<int, QString>& cscByToken,
                         int* count = nullptr);

// A SOAP envelope (or a bare document): the message in its body is taken
// out and checked against its schema, its signatures and its QR codes. The
// details of each event are checked against the schema of their type too.
CheckResult CheckMessage(const QByteArray& soapOrDocument, const CheckSettings& settings);

// The rules of each note (NF-e or NFC-e) of the message, in the order the
// authority checks them: the recipient's state registration against its
// indicator and its state (an exempt recipient, indicator 2, refused with
// 805 by the states that take none, unless an item is under ST or of CST
// 40/41, CSOSN 103/300/400); every total of the items against the note's total (the ICMS
// base and tax, the products of the items that count in the total,
// freight, insurance, discount and other charges), the note's total
// against its parts, the bill's duplicates against its invoice's net
// value, each to the cent; then each payment's form (one of the layout's
// table, with a card's group for a card and a description for "other")
// and the payments against the total. A note that breaks a rule is refused
// with the authority's status and text of the first one; a note that
// passes gives nothing.
QList<NoteRefusal> CheckNotes(const QByteArray& soapOrDocument);

// The emission moment of each note of the message, by its access key.
QMap<QString, QDateTime> NoteEmissions(const QByteArray& soapOrDocument);

// The date of each event of the message against the authority's clock
// (`now`) and the emission of its note when the authority knows it
// (`emissions`): an event dated ahead of the clock is refused (578), one
// dated before its note's emission too (577). Dates are compared as
// instants, their offsets read as written. An empty list when every event
// passes.
QList<EventRefusal> CheckEventDates(const QByteArray& soapOrDocument, const QDateTime& now,
                                    const QMap<QString, QDateTime>& emissions);

} // namespace AuthorityChecks

} // namespace qv::test
