/*
 * Holds how the UTC offset is chosen and, for manual mode, its text. The mode has to be set before
 * the text, because SetTimeZoneStr drops a new text while the mode is not tzManual. An accepted
 * manual text is a sign, two hour digits, a colon and two minute digits.
 */
#include "nfe/model/TTimeZoneConf.h"

#include "nfe/model/TextRoutines.h"
#include "nfe/model/TimeZone.h"
#include "platform/core/AppError.h"

#include <QDateTime>

namespace qv::nfe {

namespace {

[[noreturn]] void Fail(const char* message) {
    throw AppError(QString::fromUtf8(message));
}

} // namespace

void TTimeZoneConf::SetModoDeteccao(TTimeZoneModoDeteccao value) {
    if (value == m_modoDeteccao)
        return;
    m_modoDeteccao = value;
    if (m_modoDeteccao != tzManual)
        m_timeZoneStr.clear();
    else if (m_timeZoneStr.isEmpty())
        m_timeZoneStr = SystemTimeZoneText();
}

void TTimeZoneConf::SetTimeZoneStr(const QString& value) {
    if (value == m_timeZoneStr)
        return;
    if (m_modoDeteccao != tzManual) {
        m_timeZoneStr.clear();
        return;
    }
    if (value.trimmed().isEmpty()) {
        m_timeZoneStr = SystemTimeZoneText();
        return;
    }
    // The length check comes first because the indexed reads below rely on six characters.
    if (value.size() != 6)
        Fail("Tamanho de TimeZone deve ser 6. Ex: -03:00");
    if (value[0] != QLatin1Char('+') && value[0] != QLatin1Char('-'))
        Fail("Primeiro caractere deve ser \"+,-\". Ex: -03:00");
    if (value[3] != QLatin1Char(':'))
        Fail("Quarto caractere deve ser \":\". Ex: -03:00");
    bool ok = false;
    // For "-03:00" hourText is "-03", hour is 3 and signedHour is -3. The digit test rejects a
    // second sign, as in "+-3:00", which toInt alone would accept.
    const QString hourText = value.left(3);
    const int hour = hourText.mid(1).toInt(&ok);
    const bool hourDigits = hourText[1].isDigit() && hourText[2].isDigit();
    const int signedHour = hourText[0] == QLatin1Char('-') ? -hour : hour;
    if (!ok || !hourDigits || signedHour < -11 || signedHour > 14)
        Fail("Hora deve estar entre -11 a +14. Ex: -03:00");
    const QString minuteText = value.mid(4, 2);
    const int minute = minuteText.toInt(&ok);
    if (!ok || !minuteText[0].isDigit() || !minuteText[1].isDigit() || minute < 0 || minute > 59)
        Fail("Minuto deve estar entre 0 a 59. Ex: -03:00");
    m_timeZoneStr = value;
}

void TTimeZoneConf::Assign(const TTimeZoneConf& source) {
    m_modoDeteccao = source.m_modoDeteccao;
    m_timeZoneStr = source.m_timeZoneStr;
}

// Callers share one object, so a change made through the reference is seen by later readers.
TTimeZoneConf& GetTimeZoneConf() {
    static TTimeZoneConf conf;
    return conf;
}

QString SystemTimeZoneText() {
    return OffsetText(QDateTime::currentDateTime().offsetFromUtc());
}

} // namespace qv::nfe
