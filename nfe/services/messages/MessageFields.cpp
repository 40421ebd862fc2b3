/*
 * Shared steps for building a request: opening the root on an emptied writer, appending the
 * signature and formatting date-times. OpenMessageRoot must come first, as it discards whatever
 * the writer held.
 */
#include "nfe/services/messages/MessageFields.h"

#include "nfe/model/DocumentChecks.h"
#include "nfe/model/TimeZone.h"

namespace qv::nfe {

QString NFeNamespaceAttribute() {
    return QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
}

QString RootGroupText(const QString& tag, const QString& namespaceAttribute,
                      const QString& versao) {
    // The attributes travel inside the group's opening text, so the closing group needs the tag
    // alone.
    return tag + QLatin1Char(' ') + namespaceAttribute + QStringLiteral(" versao=\"") + versao +
           QLatin1Char('"');
}

void OpenMessageRoot(TGerador& gerador, const QString& tag, const QString& namespaceAttribute,
                     const QString& versao) {
    // Alerts of an earlier writing must not fail this one.
    gerador.ArquivoFormatoXML.clear();
    gerador.ListaDeAlertas.clear();
    gerador.WriteGroup(RootGroupText(tag, namespaceAttribute, versao));
}

void AppendSignature(TGerador& gerador, TSignature& signature) {
    if (signature.URI.isEmpty())
        return;
    // The signature has its own writer, so the indentation must be copied before WriteXml builds
    // the text that is appended.
    signature.Gerador.Opcoes.IdentarXML = gerador.Opcoes.IdentarXML;
    signature.WriteXml();
    gerador.AppendXml(signature.Gerador.ArquivoFormatoXML);
}

QString ZonedXmlDateTime(const QDateTime& moment, int ufCode) {
    return ZonedDateTimeText(moment, UFCodeToUF(ufCode));
}

} // namespace qv::nfe
