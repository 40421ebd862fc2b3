/*
 * Writes the request that voids a range of document numbers as XML into Gerador. WriteXml builds
 * the Id from the fields, shortens the year, then writes infInut with the values listed in kFields
 * and puts the signature after it. Problems do not stop the writing; they gather in
 * Gerador.ListaDeAlertas, which decides the result.
 */
#include "nfe/services/messages/TinutNFe.h"

#include "nfe/model/DocumentChecks.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/services/messages/MessageFields.h"

namespace qv::nfe {

namespace {

using Field = TMessageField<TinutNFe>;

// The justification goes through the field writer's text preparation once,
// with ";" for each line break.
QString JustificationText(const QString& text) {
    // The pair must be replaced first: "a\r\nb" becomes "a;b", while replacing the characters
    // singly would give "a;;b".
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String(";"));
    result.replace(QLatin1Char('\n'), QLatin1Char(';'));
    result.replace(QLatin1Char('\r'), QLatin1Char(';'));
    return result;
}

// Rows follow the order of the elements in infInut. In each row the first function supplies the
// value, and the optional last one returns an error text, or nullptr when the content is accepted.
const Field kFields[] = {
    {"DP05", "tpAmb", fkText, 1, 1, 1, "Identificação do Ambiente",
     [](const TinutNFe& r) -> QVariant { return TpAmbToText(r.tpAmb); }},
    {"DP06", "xServ", fkText, 10, 10, 1, "Descrição do serviço",
     [](const TinutNFe&) -> QVariant { return QStringLiteral("INUTILIZAR"); }},
    {"DP07", "cUF", fkInteger, 2, 2, 1, "Código do UF (Unidade da Federação)",
     [](const TinutNFe& r) -> QVariant { return r.cUF; }, nullptr,
     [](const TinutNFe& r) { return CheckUFCode(r.cUF) ? nullptr : kInvalidContent; }},
    {"DP08", "ano", fkInteger, 2, 2, 1, "Ano", [](const TinutNFe& r) -> QVariant { return r.ano; }},
    {"DP09", "CNPJ", fkText, 14, 14, 1, "CNPJ(MF)",
     [](const TinutNFe& r) -> QVariant { return OnlyDigits(r.CNPJ); }, nullptr,
     [](const TinutNFe& r) { return CheckCnpj(OnlyDigits(r.CNPJ)) ? nullptr : kInvalidContent; }},
    {"DP10", "mod", fkInteger, 2, 2, 1, "Modelo",
     [](const TinutNFe& r) -> QVariant { return r.mod; }},
    {"DP11", "serie", fkInteger, 1, 3, 1, "Série do Documento Fiscal",
     [](const TinutNFe& r) -> QVariant { return r.serie; }},
    {"DP12", "nNFIni", fkInteger, 1, 9, 1, "Numero inicial",
     [](const TinutNFe& r) -> QVariant { return r.nNFIni; }},
    {"DP13", "nNFFin", fkInteger, 1, 9, 1, "Numero final",
     [](const TinutNFe& r) -> QVariant { return r.nNFFin; }, nullptr,
     [](const TinutNFe& r) {
         // Equal numbers pass, so 5 to 5 voids a single number.
         return r.nNFFin < r.nNFIni ? "O numero final não pode ser menor que o inicial" : nullptr;
     }},
    {"CP14", "xJust", fkText, 15, 255, 1, "Justificativa",
     [](const TinutNFe& r) -> QVariant { return JustificationText(r.xJust); }},
};

// A number zero-filled to its width, or cut to its first characters.
QString IdPiece(int number, int width) {
    // With width 3, 7 becomes "007" and 1234 becomes "123".
    return FillLeft(QString::number(number), width).left(width);
}

} // namespace

bool TinutNFe::WriteXml() {
    // The year is padded to four characters and its last two are taken, so 2024 and 24 both give
    // "24".
    Id = QStringLiteral("ID") + IdPiece(cUF, 2) + IdPiece(ano, 4).mid(2, 2) + OnlyDigits(CNPJ) +
         IdPiece(mod, 2) + IdPiece(serie, 3) + IdPiece(nNFIni, 9) + IdPiece(nNFFin, 9);
    // The ano field is two digits wide, so 2024 is stored back as 24 in the object itself.
    if (ano > 2000)
        ano -= 2000;

    OpenMessageRoot(Gerador, QStringLiteral("inutNFe"), NFeNamespaceAttribute(), Versao);
    Gerador.WriteGroup(QStringLiteral("infInut Id=\"") + Id + QLatin1Char('"'));
    // A full Id has 2+2+2+14+2+3+9+9 = 43 characters. The other pieces have fixed widths, so a
    // shorter Id means the CNPJ held fewer than 14 digits.
    if (Id.size() < 43)
        Gerador.AddAlert(QStringLiteral("DP04"), QStringLiteral("ID"),
                         QStringLiteral("ID de inutilização inválido"));
    WriteMessageFields(Gerador, *this, kFields);
    Gerador.WriteGroup(QStringLiteral("/infInut"));
    // The signature refers to infInut by its Id and stands beside it, so infInut must be closed
    // first.
    AppendSignature(Gerador, signature);
    Gerador.WriteGroup(QStringLiteral("/inutNFe"));
    return Gerador.ListaDeAlertas.isEmpty();
}

} // namespace qv::nfe
