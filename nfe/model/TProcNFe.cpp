/*
 * Joins an NF-e and its authorisation protocol into one nfeProc document. BuildXml drives the
 * work: it loads the note, takes the access key from it and obtains the protocol from the object's
 * own fields, a receipt file or a status answer. The two file readers accept a protocol only if it
 * fits the key and, when one was given, the protocol number. Problems are collected as alerts in
 * Gerador, and an empty alert list is what counts as success, so the list is cleared first and
 * tested before anything is written.
 */
#include "nfe/model/TProcNFe.h"

#include "nfe/model/AccessKey.h"
#include "nfe/model/DocumentChecks.h"
#include "nfe/model/NFeCodes.h"
#include "nfe/model/TLeitor.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/model/TimeZone.h"

#include <QFile>

namespace qv::nfe {

namespace {

const QString kFileNotFound = QStringLiteral("Arquivo não encontrado");
const QString kNoValue = QStringLiteral("Nenhum valor informado");
const QString kInvalid = QStringLiteral("Conteúdo inválido");

// The value is escaped and the tag is not, so tags must be plain names. An empty value still gives
// an opening and a closing tag.
QString Element(const QString& tag, const QString& value) {
    return QLatin1Char('<') + tag + QLatin1Char('>') + XmlEscape(value) + QStringLiteral("</") +
           tag + QLatin1Char('>');
}

// A file that cannot be opened gives the same empty text as an empty file. BuildXml notices either
// case because no key is found in the text.
QString ReadTextFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The text between the first `from` and the next `to` after it; empty when either is absent.
QString TextBetween(const QString& text, const QString& from, const QString& to) {
    const int start = text.indexOf(from);
    if (start < 0)
        return QString();
    const int contentStart = start + int(from.size());
    // The search starts behind the opening text, so an earlier closing text is not taken. For
    // "<a>5</a>" the content starts at 3, the end is found at 4, and "5" is returned.
    const int end = text.indexOf(to, contentStart);
    if (end < 0)
        return QString();
    return text.mid(contentStart, end - contentStart);
}

// A protocol number held as the Id of its protocol ("ID135...") names the
// same protocol as the bare number an answer carries.
QString BareProtocolNumber(const QString& nProt) {
    // Spaces go first, because the prefix is recognised only at the very start: " ID135" gives
    // "135".
    const QString number = nProt.trimmed();
    return number.startsWith(QLatin1String("ID")) ? number.mid(2) : number;
}

} // namespace

// The content is copied without escaping, since it comes from XML and is escaped already. The
// opening tag must stand there without attributes to be found. A missing tag yields an empty
// element, not an empty string.
QString CopyTagElement(const QString& tag, const QString& text) {
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    return open + TextBetween(text, open, close) + close;
}

// Builds the protocol when neither a receipt nor a status file is given. The version is compared
// as text, which orders values such as "2.00", "3.10" and "4.00" correctly while the part before
// the point has one digit.
QString TProcNFe::ProtocolFromFields() const {
    // The first two letters of verAplic serve as the state whose offset is used. When they are
    // "SV" they name no state, so the state is taken from the access key.
    QString uf = verAplic.left(2);
    if (uf == QLatin1String("SV"))
        uf = UFCodeToUF(AccessKeyUFCode(chNFe));
    // The authority's moment keeps the offset it was given with.
    const QString received = versao >= QLatin1String("3.10") ? ZonedDateTimeText(dhRecbto, uf)
                                                             : DateTimeToXmlText(dhRecbto);
    // The Id attribute needs the "ID" prefix. It is added only when nProt does not contain it,
    // which avoids doubling it.
    const QString id = nProt.contains(QLatin1String("ID")) ? nProt : QStringLiteral("ID") + nProt;

    return QStringLiteral("<protNFe versao=\"") + XmlEscape(versao) + QStringLiteral("\">") +
           QStringLiteral("<infProt Id=\"") + XmlEscape(id) + QStringLiteral("\">") +
           Element(QStringLiteral("tpAmb"), TpAmbToText(tpAmb)) +
           Element(QStringLiteral("verAplic"), verAplic) + Element(QStringLiteral("chNFe"), chNFe) +
           Element(QStringLiteral("dhRecbto"), received) + Element(QStringLiteral("nProt"), nProt) +
           Element(QStringLiteral("digVal"), digVal) +
           Element(QStringLiteral("cStat"), QString::number(cStat)) +
           Element(QStringLiteral("xMotivo"), xMotivo) +
           Element(QStringLiteral("cMsg"), QString::number(cMsg)) +
           Element(QStringLiteral("xMsg"), xMsg) + QStringLiteral("</infProt></protNFe>");
}

// Returns the protNFe group of this note as it stands in the receipt. A receipt may hold the
// protocols of several notes, so the groups are searched in turn.
QString TProcNFe::ReadReceiptFile() {
    if (!QFile::exists(ReceiptFilePath)) {
        Gerador.AddAlert(QStringLiteral("XR06"), QStringLiteral("PROTOCOLO"), kFileNotFound);
        return QString();
    }
    TLeitor leitor;
    leitor.LoadFromFile(ReceiptFilePath);
    // Every group that does not fit adds an alert. The count taken here allows these to be
    // withdrawn once a fitting group is found, while earlier alerts stay.
    const int alertsBefore = int(Gerador.ListaDeAlertas.size());
    const QString wantedProtocol = BareProtocolNumber(nProt);
    // Groups are counted from 1 and the first empty one ends the search.
    for (int item = 1;; ++item) {
        const QString group = leitor.ExtractGroup(1, QStringLiteral("protNFe"), QString(), item);
        if (group.isEmpty())
            break;
        // Only the protocol of this very note (and of the given protocol
        // number, when there is one) may be attached to it.
        QString protocolNumber;
        const QString key = leitor.ReadField(fkText, QStringLiteral("chNFe")).toString();
        // Without a known key nothing can match, so an empty chNFe rejects every group.
        if (!chNFe.isEmpty() && key == chNFe) {
            protocolNumber = leitor.ReadField(fkText, QStringLiteral("nProt")).toString().trimmed();
            if (!wantedProtocol.isEmpty() && protocolNumber != wantedProtocol)
                protocolNumber.clear();
        }
        if (!protocolNumber.isEmpty()) {
            // If the second of three groups is the right one, the alert raised for the first is
            // removed here. Otherwise BuildXml would treat the document as failed.
            while (Gerador.ListaDeAlertas.size() > alertsBefore)
                Gerador.ListaDeAlertas.removeLast();
            return group;
        }
        Gerador.AddAlert(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/NFe"), kNoValue,
                         QStringLiteral("Numero do protocolo"));
    }
    // A receipt without any protNFe group gets here with no alert. BuildXml still refuses it,
    // because it tests for an empty protocol.
    return QString();
}

QString TProcNFe::ReadStatusFile() {
    if (!QFile::exists(StatusFilePath)) {
        Gerador.AddAlert(QStringLiteral("XR06"), QStringLiteral("SITUAÇÃO"), kFileNotFound);
        return QString();
    }
    TLeitor leitor;
    leitor.LoadFromFile(StatusFilePath);
    const QString answer = leitor.Arquivo;
    // The status is read from the whole answer, so the group is set to all of it before the read.
    leitor.Grupo = answer;
    const QString status = leitor.ReadField(fkText, QStringLiteral("cStat")).toString();

    // Answers of layout 4.00 carry no infCanc: fall back to infProt.
    QString part;
    if (status == QLatin1String("101") || status == QLatin1String("151") ||
        status == QLatin1String("155"))
        part = TextBetween(answer, QStringLiteral("<infCanc"), QStringLiteral("</infCanc>"));
    // The opening text has no closing bracket because the element may carry attributes. What
    // remains of them stays at the start of part, which does not disturb the field reads.
    if (part.isEmpty())
        part = TextBetween(answer, QStringLiteral("<infProt"), QStringLiteral("</infProt>"));

    leitor.Grupo = part;
    QString protocolNumber = leitor.ReadField(fkText, QStringLiteral("nProt")).toString().trimmed();
    QString key = leitor.ReadField(fkText, QStringLiteral("chNFe")).toString();
    // The chosen part may lack the key, and the whole answer is then searched for it. The protocol
    // number has no such fallback, as one from elsewhere in the answer could belong to another
    // event.
    if (key.isEmpty()) {
        leitor.Grupo = answer;
        key = leitor.ReadField(fkText, QStringLiteral("chNFe")).toString();
    }
    // A missing key in the answer also counts as another note when chNFe is known. If chNFe is
    // empty, the key is not compared.
    const bool otherNote = !chNFe.isEmpty() && key != chNFe;
    const QString wantedProtocol = BareProtocolNumber(nProt);
    const bool otherProtocol = !wantedProtocol.isEmpty() && protocolNumber != wantedProtocol;
    if (protocolNumber.isEmpty() || otherNote || otherProtocol) {
        Gerador.AddAlert(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/NFe"), kNoValue,
                         QStringLiteral("Numero do protocolo"));
        return QString();
    }

    // The moment and the number come from the chosen part so that they belong together. The other
    // elements are copied from their first occurrence in the whole answer. Only versao and the
    // number are escaped, because the copied text is XML already.
    return QStringLiteral("<protNFe versao=\"") + XmlEscape(versao) + QStringLiteral("\">") +
           QStringLiteral("<infProt Id=\"ID") + XmlEscape(protocolNumber) + QStringLiteral("\">") +
           CopyTagElement(QStringLiteral("tpAmb"), answer) +
           CopyTagElement(QStringLiteral("verAplic"), answer) +
           CopyTagElement(QStringLiteral("chNFe"), answer) +
           CopyTagElement(QStringLiteral("dhRecbto"), part) +
           CopyTagElement(QStringLiteral("nProt"), part) +
           CopyTagElement(QStringLiteral("digVal"), answer) +
           CopyTagElement(QStringLiteral("cStat"), answer) +
           CopyTagElement(QStringLiteral("xMotivo"), answer) +
           CopyTagElement(QStringLiteral("cMsg"), answer) +
           CopyTagElement(QStringLiteral("xMsg"), answer) + QStringLiteral("</infProt></protNFe>");
}

bool TProcNFe::BuildXml() {
    Gerador.ListaDeAlertas.clear();

    // Files are read only when neither text is present. A caller may thus supply the XML directly,
    // but setting just one of the two also turns loading off.
    if (NfeXml.isEmpty() && ProtocolXml.isEmpty()) {
        QString nfeText;
        if (QFile::exists(NfeFilePath))
            nfeText = ReadTextFile(NfeFilePath);
        else
            Gerador.AddAlert(QStringLiteral("XR04"), QStringLiteral("NFE"), kFileNotFound,
                             QStringLiteral("NFE"));

        // The key is what follows the "NFe" prefix in the Id attribute, up to the quote. It
        // replaces any chNFe set before and must be known before the readers run, since they
        // compare against it.
        chNFe = TextBetween(nfeText, QStringLiteral("Id=\"NFe"), QStringLiteral("\""));
        if (chNFe.trimmed().isEmpty())
            Gerador.AddAlert(QStringLiteral("XR01"), QStringLiteral("ID/NFE"), kNoValue,
                             QStringLiteral("Numero da chave da NFe"));

        QString protocol;
        const bool receipt = !ReceiptFilePath.isEmpty();
        const bool status = !StatusFilePath.isEmpty();
        // The fields serve as the source only when no file path is given. When both paths are
        // given, no branch applies and the protocol stays empty, which is reported below.
        if (!receipt && !status) {
            if (!chNFe.isEmpty() || !nProt.isEmpty())
                protocol = ProtocolFromFields();
            else
                Gerador.AddAlert(QStringLiteral("XR06"), QStringLiteral("RECIBO/SITUAÇÃO"),
                                 kFileNotFound);
        } else if (receipt && !status) {
            protocol = ReadReceiptFile();
        } else if (status && !receipt) {
            protocol = ReadStatusFile();
        }

        // The texts are kept in the object, so a later call with either of them filled works on
        // them and does not read the files again.
        NfeXml = nfeText;
        ProtocolXml = protocol;
    }

    if (Gerador.ListaDeAlertas.isEmpty()) {
        // Never report success without both parts of the document.
        const int nfeStart = NfeXml.indexOf(QLatin1String("<NFe xmlns"));
        // The end is sought only behind the start. The start must be an NFe tag whose first
        // attribute begins with xmlns, otherwise the note is reported as invalid.
        const int nfeEnd = nfeStart >= 0 ? NfeXml.indexOf(QLatin1String("</NFe>"), nfeStart) : -1;
        if (nfeEnd < 0)
            Gerador.AddAlert(QStringLiteral("XR01"), QStringLiteral("NFE"), kInvalid,
                             QStringLiteral("NFE"));
        if (ProtocolXml.trimmed().isEmpty())
            Gerador.AddAlert(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/NFe"), kNoValue,
                             QStringLiteral("Numero do protocolo"));
        // The two tests above may have added alerts, so the list is examined again before the
        // output is cleared and written.
        if (Gerador.ListaDeAlertas.isEmpty()) {
            Gerador.ArquivoFormatoXML.clear();
            Gerador.WriteGroup(QStringLiteral("?xml version=\"1.0\" encoding=\"UTF-8\"?"),
                               QString(), false);
            Gerador.WriteGroup(QStringLiteral("nfeProc versao=\"") + XmlEscape(versao) +
                               QStringLiteral("\" xmlns=\"") + kNFeNamespace + QLatin1Char('"'));
            // Only the NFe element is taken. Anything before it, such as an XML declaration, which
            // may not appear inside another document, is left behind. The cut stops before the
            // closing tag, so that tag is added again.
            Gerador.AppendXml(NfeXml.mid(nfeStart, nfeEnd - nfeStart) + QStringLiteral("</NFe>"));
            Gerador.AppendXml(ProtocolXml);
            Gerador.WriteGroup(QStringLiteral("/nfeProc"));
        }
    }
    // After a false result ArquivoFormatoXML was not written by this call and must not be taken
    // for its output.
    return Gerador.ListaDeAlertas.isEmpty();
}

} // namespace qv::nfe
