#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/Fixed4.h"
#include "nfe/model/TLeitor.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <exception>

namespace qv::nfe {

// Runs a reading; an exception inside it makes the result false, keeping
// whatever was read before it.
template <class Read> bool ReadGuarded(Read&& read) {
    try {
        return read();
    } catch (const std::exception&) {
        return false;
    }
}

// Typed reads of an answer through its TLeitor: each field is the first
// occurrence of its tag in the current group (Grupo), compared without
// letter case; a missing tag gives empty text, 0 or a null date. A date
// or time that does not convert throws; the readers catch it.
class MessageReader {
public:
    explicit MessageReader(TLeitor& leitor) : m_leitor(leitor) {}

    // The whole text becomes the current group.
    void WholeText();
    // The first group named `tag` inside the text of level - 1 becomes the
    // current group; false when there is none.
    bool Group(int level, const QString& tag);
    // The next group of a list (see TLeitor::ExtractNextGroup).
    bool NextGroup(int level, const QString& tag, qsizetype& cursor);
    const QString& CurrentGroup() const { return m_leitor.Grupo; }

    QString Text(const QString& tag);
    int Int(const QString& tag);
    QDateTime DateTime(const QString& tag);
    QDate Date(const QString& tag);
    double Decimal(TFieldKind kind, const QString& tag);
    Fixed4 Money(const QString& tag); // two decimals
    QString Attribute(const QString& name, const QString& tag = QString());
    // CNPJ, or CPF when CNPJ is blank.
    QString CnpjCpf();
    // tpAmb: "2" homologation, anything else production.
    TqvTipoAmbiente Ambiente();
    // The fields that open every answer: the first versao attribute of the
    // group, tpAmb, verAplic, cStat and xMotivo.
    void AnswerHead(QString& versao, TqvTipoAmbiente& tpAmb, QString& verAplic, int& cStat,
                    QString& xMotivo);

private:
    TLeitor& m_leitor;
};

// The value a code conversion gives for a text; an unknown text gives
// the conversion's first value.
template <class Enum>
Enum ConvertedCode(Enum (*convert)(bool&, const QString&), const QString& text) {
    bool ok = false;
    return convert(ok, text);
}

// The reading a date-time field gives as a date when the field holds a
// date alone (year-month-day).
QDateTime DateOnly(const QDate& date);

} // namespace qv::nfe
