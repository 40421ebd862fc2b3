#pragma once

#include <QString>

namespace qv::nfe {

// How the UTC offset of the XML date-times is found.
enum TTimeZoneModoDeteccao : int {
    tzSistema = 0, // the machine's current offset
    tzPCN = 1,     // by the issuer's state, with the former summer-time rules
    tzManual = 2,  // the fixed TimeZoneStr
};

// Time-zone settings of the document writers. One process-wide instance
// exists (GetTimeZoneConf); the services layer copies its own settings into
// it with Assign before each call.
class TTimeZoneConf {
public:
    TTimeZoneModoDeteccao ModoDeteccao() const { return m_modoDeteccao; }
    QString TimeZoneStr() const { return m_timeZoneStr; }

    // A mode other than tzManual clears the text; tzManual with no text
    // takes the machine's offset.
    void SetModoDeteccao(TTimeZoneModoDeteccao value);

    // Kept only in tzManual mode ("-03:00"); a blank value takes the
    // machine's offset. An invalid text throws qv::AppError and leaves
    // the stored text unchanged.
    void SetTimeZoneStr(const QString& value);

    // Copies both settings directly, without the setters' checks.
    void Assign(const TTimeZoneConf& source);

private:
    TTimeZoneModoDeteccao m_modoDeteccao = tzSistema;
    QString m_timeZoneStr;
};

// The process-wide settings used by TimeZoneText; created on first use.
TTimeZoneConf& GetTimeZoneConf();

// The machine's current offset, daylight time included: "-03:00".
QString SystemTimeZoneText();

} // namespace qv::nfe
