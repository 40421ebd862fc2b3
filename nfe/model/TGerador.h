#pragma once

#include "nfe/model/TFieldKind.h"
#include "nfe/model/TGeradorOpcoes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv::nfe {

// XML field writer: appends groups and fields to one growing text, checks
// each field against its kind, length and occurrence, and keeps the failures
// as alert texts instead of stopping. When a TXT layout is loaded the same
// calls fill the pipe-separated TXT text in parallel.
class TGerador {
public:
    TGerador() = default;

    QString ArquivoFormatoXML;    // the XML written so far; owners clear it before a document
    QString ArquivoFormatoTXT;    // the TXT text, complete once FinishTxt has run
    QStringList LayoutArquivoTXT; // TXT layout lines; empty unless a layout was loaded
    QStringList ListaDeAlertas;   // one formatted alert per line, in the order raised
    QString IDNivel;              // id of the last group opened or closed, upper-cased
    TGeradorOpcoes Opcoes;
    QString Prefixo; // written in front of every tag name

    // Chain of open groups ("<ide><emit>"), used in alerts.
    QString TagPath;
    // "|"-separated group texts kept out of the tag path, and group texts
    // written one level less deep ("|a|b|").
    QString PathExceptions;
    QString IndentExceptions;

    // Appends ready-made XML unchanged.
    void AppendXml(const QString& text);

    // Opens the group, or closes it when the tag begins with "/". The tag may
    // carry attributes and may end with "/" to form an empty element.
    void WriteGroup(const QString& tag, const QString& id = QString(), bool indent = true);

    // Writes one element; see the field kinds. occurrence: 1 required,
    // 0 optional, negative skips the call. Dates and times that do not
    // convert throw qv::ConversionError.
    void WriteField(TFieldKind kind, const QString& id, const QString& tag, int min, int max,
                    int occurrence, const QVariant& value, const QString& description = QString(),
                    bool prepareText = true, const QString& attribute = QString());

    // A party's tax number as CNPJ (none or more than 11 digits) or CPF.
    void WriteCnpjCpf(const QString& idCnpj, const QString& idCpf, const QString& value,
                      bool required = true, bool zeroFill = false);

    // CNPJ of a party that must be a company; countryCode 1058 is Brazil.
    void WriteCnpj(const QString& id, const QString& cnpj, int countryCode = 1058,
                   bool required = true);

    // Records one alert formatted by Opcoes.FormatoAlerta; a blank message records nothing.
    void AddAlert(const QString& id, const QString& tag, const QString& message,
                  const QString& description = QString());

    // TXT steps: select the records of a group id, fill one field marker, and
    // turn the filled lines into the final TXT. All do nothing without a layout.
    // A field fills only the records of the latest opening of the current
    // group, so that a field one item leaves out is never filled by the next.
    void SetIdNivel(const QString& id);
    void FillTxtField(const QString& name, const QString& value);
    void FinishTxt(const QString& documentId);
    // Forgets the TXT of a previous document.
    void ClearTxt();

private:
    QString Indentation() const;
    void IndexTxtLayout();
    void FillTxtTextOfField(const QString& id, const QString& name, const QString& value,
                            bool written);

    // The TXT records while a document is written, and for each group id the
    // positions of the records its latest opening took in.
    QStringList m_txtLines;
    QHash<QString, QList<int>> m_txtOpenGroups;
    // The layout's records by group id, built once per loaded layout.
    QStringList m_indexedLayout;
    QHash<QString, QStringList> m_layoutByGroup;
};

} // namespace qv::nfe
