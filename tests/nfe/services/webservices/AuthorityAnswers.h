/*
 * Builds by plain concatenation the XML that the scripted authority returns, and reads the key out
 * of a request. The answer builders take the status number and text and give a message whose root
 * declares kNs; SoapEnvelope then wraps a finished message and turns it into UTF-8 bytes. Protocol
 * gives a fragment without a namespace of its own, to be passed into ReceiptAnswer or
 * SyncAuthorisation, where it takes the root's. No argument is escaped, so text holding & or <
 * must come already escaped.
 */
#pragma once

// The answers of the tax authority the web-service tests and benchmarks
// script: status, batch receipt, receipt result with protocols.

#include "nfe/services/component/TQvNFe.h"

#include <QRegularExpression>
#include <QString>

namespace qv::nfe::samples {

inline const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// A SOAP response holding the message in nfeResultMsg.
inline QByteArray SoapEnvelope(const QString& message,
                               const QString& prefix = QStringLiteral("soap")) {
    // The prefix goes into the opening tags, the closing tags and the xmlns declaration alike; a
    // mismatch would leave the envelope malformed. A message without its own xmlns would inherit
    // the wsdl namespace of nfeResultMsg.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><") + prefix +
            QStringLiteral(":Envelope xmlns:") + prefix +
            QStringLiteral("=\"http://www.w3.org/2003/05/soap-envelope\"><") + prefix +
            QStringLiteral(":Body><nfeResultMsg xmlns=\"") + kNs + QStringLiteral("/wsdl/X\">") +
            message + QStringLiteral("</nfeResultMsg></") + prefix + QStringLiteral(":Body></") +
            prefix + QStringLiteral(":Envelope>"))
        .toUtf8();
}

inline QString StatusAnswer(int cStat, const QString& xMotivo, const QString& extra = QString()) {
    // The extra text goes in raw as the last children of the root, after dhRecbto.
    return QStringLiteral("<retConsStatServ versao=\"4.00\" xmlns=\"") + kNs +
           QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>") +
           QString::number(cStat) + QStringLiteral("</cStat><xMotivo>") + xMotivo +
           QStringLiteral("</xMotivo><cUF>35</cUF><dhRecbto>2026-01-15T10:00:00-03:00</dhRecbto>") +
           extra + QStringLiteral("</retConsStatServ>");
}

// An authorisation protocol of the key.
inline QString Protocol(const QString& key, int cStat, const QString& xMotivo,
                        const QString& digVal,
                        const QString& nProt = QStringLiteral("135240000000001"),
                        const QString& dhRecbto = QStringLiteral("2024-01-15T10:00:05-03:00")) {
    QString text = QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb>"
                                  "<verAplic>SP_NFE_PL009_V4</verAplic><chNFe>") +
                   key + QStringLiteral("</chNFe><dhRecbto>") + dhRecbto +
                   QStringLiteral("</dhRecbto>");
    // For a status that is not a confirmed one, nProt and digVal are left out, so whatever the
    // caller passed for them is ignored.
    if (TQvNFe::IsConfirmedStatus(cStat))
        text += QStringLiteral("<nProt>") + nProt + QStringLiteral("</nProt><digVal>") + digVal +
                QStringLiteral("</digVal>");
    return text + QStringLiteral("<cStat>") + QString::number(cStat) +
           QStringLiteral("</cStat><xMotivo>") + xMotivo +
           QStringLiteral("</xMotivo></infProt></protNFe>");
}

inline QString ReceiptAnswer(int cStat, const QString& xMotivo,
                             const QString& protocols = QString()) {
    // The nRec is the one BatchReceipt hands out, so a receipt query after that batch gets its own
    // number back. Several Protocol results may be joined in protocols; left empty, the answer
    // speaks of the batch alone.
    return QStringLiteral("<retConsReciNFe versao=\"4.00\" xmlns=\"") + kNs +
           QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                          "<nRec>351000012345678</nRec><cStat>") +
           QString::number(cStat) + QStringLiteral("</cStat><xMotivo>") + xMotivo +
           QStringLiteral("</xMotivo><cUF>35</cUF>"
                          "<dhRecbto>2024-01-15T10:00:05-03:00</dhRecbto>") +
           protocols + QStringLiteral("</retConsReciNFe>");
}

// The synchronous answer to an authorisation: the batch processed, with
// the note's protocol.
inline QString
SyncAuthorisation(const QString& protocol,
                  const QString& dhRecbto = QStringLiteral("2026-01-15T10:00:05-03:00")) {
    // The batch status stays 104 whatever the protocol says: a refused note shows only in the
    // cStat inside its protocol.
    return QStringLiteral("<retEnviNFe versao=\"4.00\" xmlns=\"") + kNs +
           QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>104"
                          "</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF><dhRecbto>") +
           dhRecbto + QStringLiteral("</dhRecbto>") + protocol + QStringLiteral("</retEnviNFe>");
}

// The access key of the note a request carries; empty when it carries none.
inline QString SentKey(const QByteArray& body) {
    // Needs exactly 44 digits between NFe and the closing quote, and takes the first match, so of
    // a batch of several notes it gives the first key. The pattern is static to be compiled once.
    static const QRegularExpression id(QStringLiteral("Id=\"NFe(\\d{44})\""));
    return id.match(QString::fromUtf8(body)).captured(1);
}

inline QString BatchReceipt() {
    // Carries a receipt number and no protocol, so the result of the note has to come from a later
    // ReceiptAnswer.
    return QStringLiteral("<retEnviNFe versao=\"4.00\" xmlns=\"") + kNs +
           QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>103"
                          "</cStat><xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>"
                          "<dhRecbto>2024-01-15T10:00:00-03:00</dhRecbto><infRec>"
                          "<nRec>351000012345678</nRec><tMed>1</tMed></infRec></retEnviNFe>");
}

} // namespace qv::nfe::samples
