#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace qv {

// The shop's legal time. Brazil's states keep fixed offsets from UTC (the
// former summer time moved some of them an hour ahead from October to
// February until 2019); the invoice settings may fix the shop's offset
// instead (their manual time-zone mode, as on Fernando de Noronha).

// The seconds ahead of UTC of the legal time of the state at the moment,
// Brazil's former summer time included. "90", "91" and an empty text count
// as DF, any other unknown text as -03:00.
int StateOffsetSeconds(const QString& uf, const QDateTime& moment);

// True when Brazil's former summer time was in force in the state.
bool IsSummerTime(const QString& uf, const QDateTime& moment);

// Easter Sunday of the year (Gauss, valid 1900-2099).
QDate EasterDate(int year);

// The offset text of the seconds ahead of UTC (-10800 gives "-03:00").
QString OffsetText(int seconds);

// The seconds ahead of UTC of an offset text ("-03:00" gives -10800).
int OffsetSeconds(const QString& offsetText);

// Where the shop's clock stands: the legal time of its state, or the fixed
// offset the invoice settings give in its place.
struct ShopZone {
    QString state;
    std::optional<int> fixedOffset; // seconds ahead of UTC

    int offsetAt(const QDateTime& moment) const;
    // The same instant read on the shop's clock; neither the machine's
    // zone nor the offset the moment carries decides it. An invalid moment
    // stays invalid.
    QDateTime at(const QDateTime& moment) const;
};

// From here on Clock::now() and Clock::today() read the shop's time in its
// state whatever this machine's zone: a machine kept on UTC is in the next
// day from 21:00 in São Paulo, and every date the books, the notes, their
// files and the database's sessions take must still be the shop's. The
// program sets it once it knows the shop's state; until then, and in tests
// that start no program and set none, the machine's clock. The state's
// legal time until the invoice settings fix an offset.
void UseShopClock(const QString& state);

// The state of the shop's clock in use; empty while the machine's is.
QString ShopClockState();

// Back to the machine's clock (the program has ended).
void UseMachineClock();

// The fixed offset the invoice settings give the shop's clock (their
// manual mode), or none for the legal time of the shop's state; the
// settings set it where they are applied.
void SetShopClockOffset(std::optional<int> seconds);

} // namespace qv
