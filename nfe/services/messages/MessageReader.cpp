/*
 * Reads typed values from the current group of a TLeitor, which is shared state: WholeText, Group
 * and NextGroup move it, and later reads depend on where it was left. A caller therefore selects a
 * group first and then reads its fields.
 */
#include "nfe/services/messages/MessageReader.h"

namespace qv::nfe {

void MessageReader::WholeText() {
    m_leitor.Grupo = m_leitor.Arquivo;
}

bool MessageReader::Group(int level, const QString& tag) {
    return !m_leitor.ExtractGroup(level, tag).isEmpty();
}

bool MessageReader::NextGroup(int level, const QString& tag, qsizetype& cursor) {
    return !m_leitor.ExtractNextGroup(level, tag, cursor).isEmpty();
}

QString MessageReader::Text(const QString& tag) {
    return m_leitor.ReadField(fkText, tag).toString();
}

int MessageReader::Int(const QString& tag) {
    // Text that is not a number gives 0.
    return int(m_leitor.ReadField(fkInteger, tag).toLongLong());
}

QDateTime MessageReader::DateTime(const QString& tag) {
    return m_leitor.ReadField(fkDateTime, tag).toDateTime();
}

QDate MessageReader::Date(const QString& tag) {
    return m_leitor.ReadField(fkDate, tag).toDate();
}

double MessageReader::Decimal(TFieldKind kind, const QString& tag) {
    return m_leitor.ReadField(kind, tag).toDouble();
}

Fixed4 MessageReader::Money(const QString& tag) {
    return Fixed4(Decimal(fkDecimal2, tag));
}

QString MessageReader::Attribute(const QString& name, const QString& tag) {
    return m_leitor.ReadAttribute(name, tag);
}

QString MessageReader::CnpjCpf() {
    return m_leitor.ReadCnpjCpf();
}

TqvTipoAmbiente MessageReader::Ambiente() {
    bool ok = false;
    // The success flag is dropped, so an unknown tpAmb does not fail the reading.
    return TextToTpAmb(ok, Text(QStringLiteral("tpAmb")));
}

// Call it while the answer's outer group is current; after moving into an inner group these tags
// would be searched there.
void MessageReader::AnswerHead(QString& versao, TqvTipoAmbiente& tpAmb, QString& verAplic,
                               int& cStat, QString& xMotivo) {
    versao = Attribute("versao");
    tpAmb = Ambiente();
    verAplic = Text("verAplic");
    cStat = Int("cStat");
    xMotivo = Text("xMotivo");
}

QDateTime DateOnly(const QDate& date) {
    // An invalid date stays a null date-time; a valid one becomes midnight, local time.
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

} // namespace qv::nfe
