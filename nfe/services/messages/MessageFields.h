#pragma once

#include "nfe/model/TFieldKind.h"
#include "nfe/model/TGerador.h"
#include "nfe/model/TSignature.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <span>

namespace qv::nfe {

// One row of a message's field table: what the field writer needs to write
// one element of record R, and the value taken from the record.
template <class R> struct TMessageField {
    const char* code; // field code the alerts carry
    const char* tag;
    TFieldKind kind;
    int min;
    int max;
    int occurrence; // 1 required, 0 optional
    const char* description;
    QVariant (*value)(const R&);
    // Written only when this holds; always when null.
    bool (*written)(const R&) = nullptr;
    // Checked after writing: the alert it returns goes under the row's code,
    // tag and description; null (or a null alert) means the value is fine.
    const char* (*check)(const R&) = nullptr;
};

// Writes the rows in order. Never throws for bad content: the field writer
// records it as alerts.
template <class R>
void WriteMessageFields(TGerador& gerador, const R& record,
                        std::span<const TMessageField<R>> fields) {
    for (const TMessageField<R>& field : fields) {
        if (field.written && !field.written(record))
            continue;
        const QString code = QString::fromUtf8(field.code);
        const QString tag = QString::fromUtf8(field.tag);
        const QString description = QString::fromUtf8(field.description);
        gerador.WriteField(field.kind, code, tag, field.min, field.max, field.occurrence,
                           field.value(record), description);
        if (field.check) {
            if (const char* alert = field.check(record))
                gerador.AddAlert(code, tag, QString::fromUtf8(alert), description);
        }
    }
}

template <class R, std::size_t N>
void WriteMessageFields(TGerador& gerador, const R& record, const TMessageField<R> (&fields)[N]) {
    WriteMessageFields(gerador, record, std::span<const TMessageField<R>>(fields));
}

// The namespace attribute of the NF-e messages, as the services hand it to
// the records that take it at creation.
QString NFeNamespaceAttribute();

// Opening text of a message root: the tag, a blank, the namespace
// attribute text and the versao attribute.
QString RootGroupText(const QString& tag, const QString& namespaceAttribute, const QString& versao);

// Starts a request: the writer's text and alerts emptied, the root opened.
void OpenMessageRoot(TGerador& gerador, const QString& tag, const QString& namespaceAttribute,
                     const QString& versao);

// Writes a request made of its root and one field table; true when no
// alert was raised.
template <class R, std::size_t N>
bool WriteFlatMessage(TGerador& gerador, const R& record, const QString& root,
                      const QString& namespaceAttribute, const QString& versao,
                      const TMessageField<R> (&fields)[N]) {
    OpenMessageRoot(gerador, root, namespaceAttribute, versao);
    WriteMessageFields(gerador, record, fields);
    gerador.WriteGroup(QLatin1Char('/') + root);
    return gerador.ListaDeAlertas.isEmpty();
}

// Appends the signature's Signature group, indented as the writer
// indents, when the signature has a URI (it has been signed).
void AppendSignature(TGerador& gerador, TSignature& signature);

// A date-time as the messages write it: year-month-day "T" time and the
// UTC offset of the state with that IBGE code at that moment.
QString ZonedXmlDateTime(const QDateTime& moment, int ufCode);

// The alert texts the message writers add themselves.
inline constexpr char kInvalidContent[] = "Conteúdo inválido";

} // namespace qv::nfe
