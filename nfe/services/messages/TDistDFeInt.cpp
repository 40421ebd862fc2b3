/*
 * Writes a distDFeInt request, optionally wrapped in an outer group. WriteXml writes the root, the
 * common fields and CNPJCPF, then exactly one query group: consNSU, the key group or distNSU. The
 * names of the wrapper, the key group and the key element come from the constructor, and both NSU
 * forms pass through NsuText.
 */
#include "nfe/services/messages/TDistDFeInt.h"

#include "nfe/model/AccessKey.h"
#include "nfe/model/DocumentChecks.h"
#include "nfe/services/messages/MessageFields.h"

namespace qv::nfe {

namespace {

using Field = TMessageField<TDistDFeInt>;

const Field kFields[] = {
    {"A03", "tpAmb", fkText, 1, 1, 1, "Identificação do Ambiente",
     [](const TDistDFeInt& r) -> QVariant { return TpAmbToText(r.tpAmb); }},
    {"A04", "cUFAutor", fkInteger, 2, 2, 0, "Sigla da UF",
     [](const TDistDFeInt& r) -> QVariant { return r.cUFAutor; },
     [](const TDistDFeInt& r) { return r.WritesCUFAutor(); }},
};

const Field kNsuFields[] = {
    {"A10", "NSU", fkText, 1, 15, 1, "NSU específico",
     [](const TDistDFeInt& r) -> QVariant { return NsuText(r.NSU); }},
};

const Field kLastNsuFields[] = {
    {"A08", "ultNSU", fkText, 1, 15, 1, "Último NSU recebido pela Empresa",
     [](const TDistDFeInt& r) -> QVariant { return NsuText(r.ultNSU); }},
};

} // namespace

// "123" becomes "000000000000123". Empty text does not convert and gives fifteen zeros, so a
// request with NSU, chDFe and ultNSU all empty carries an ultNSU of zero.
QString NsuText(const QString& nsu) {
    bool ok = false;
    const int value = nsu.toInt(&ok);
    return IntToZeroPadded(ok ? value : 0, 15);
}

TDistDFeInt::TDistDFeInt(const QString& versao, const QString& namespaceAttribute,
                         const QString& messageGroupTag, const QString& keyGroupTag,
                         const QString& keyTag, bool writeCUFAutor)
    : m_versao(versao), m_namespaceAttribute(namespaceAttribute),
      m_messageGroupTag(messageGroupTag), m_keyGroupTag(keyGroupTag), m_keyTag(keyTag),
      m_writeCUFAutor(writeCUFAutor) {}

bool TDistDFeInt::WriteXml() {
    // Cleared first so that the object can be written again: text left over would precede the new
    // root, and an old alert would make the result false.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    if (!m_messageGroupTag.isEmpty())
        Gerador.WriteGroup(m_messageGroupTag);
    Gerador.WriteGroup(RootGroupText(QStringLiteral("distDFeInt"), m_namespaceAttribute, m_versao));
    WriteMessageFields(Gerador, *this, kFields);
    Gerador.WriteCnpjCpf(QStringLiteral("A05"), QStringLiteral("A06"), CNPJCPF, true, true);

    // NSU wins over chDFe when both are set; distNSU is the fallback and needs no value.
    if (!NSU.isEmpty()) {
        Gerador.WriteGroup(QStringLiteral("consNSU"));
        WriteMessageFields(Gerador, *this, kNsuFields);
        Gerador.WriteGroup(QStringLiteral("/consNSU"));
    } else if (!chDFe.isEmpty()) {
        const QString description = QStringLiteral("Chave do DFe");
        Gerador.WriteGroup(m_keyGroupTag);
        Gerador.WriteField(fkText, QStringLiteral("A12"), m_keyTag, 44, 44, 1, chDFe, description);
        // The field is already written here, so a key that fails the check still goes through the
        // normal output. The alert only turns the result to false.
        if (!CheckAccessKey(chDFe))
            Gerador.AddAlert(QStringLiteral("A12"), m_keyTag,
                             QStringLiteral("Chave do DFe inválida"), description);
        Gerador.WriteGroup(QLatin1Char('/') + m_keyGroupTag);
    } else {
        Gerador.WriteGroup(QStringLiteral("distNSU"));
        WriteMessageFields(Gerador, *this, kLastNsuFields);
        Gerador.WriteGroup(QStringLiteral("/distNSU"));
    }

    Gerador.WriteGroup(QStringLiteral("/distDFeInt"));
    if (!m_messageGroupTag.isEmpty())
        Gerador.WriteGroup(QLatin1Char('/') + m_messageGroupTag);
    return Gerador.ListaDeAlertas.isEmpty();
}

} // namespace qv::nfe
