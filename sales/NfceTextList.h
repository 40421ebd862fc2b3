#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>

namespace qv {

class Query;

// "Relatório NFCe": the closed sales of a period that carry an NFC-e
// protocol, for the shop location, listed in the browser's sales grid and
// written to the fixed-width text file "arquivonfce.TXT" in the program's
// data folder (code page 1252, CR LF line ends, no header).
class NfceTextList {
public:
    struct Request {
        QString start; // the period fields as typed ("dd/mm/yyyy", blanks
        QString end;   // where nothing was typed)
        QString local; // the shop location (status panel 7)
    };
    struct Result {
        QString refusal; // "Período Inválido" or "Data Inválida!": nothing done
        QString path;    // the file written
        int lines = 0;
    };

    static constexpr const char* kFileName = "arquivonfce.TXT";

    // Opens `list` on the period's sales and writes the file anew, one line
    // per listed sale. A file that cannot be written throws AppError with
    // the file system's message; the lines written so far stay.
    static Result write(Query& list, const Request& request);

    // One line of the file for a row of the list: sale number, payment
    // kind, date, protocol twice and total, each padded to its width and
    // followed by ";", then CR LF (119 bytes).
    static QByteArray lineOf(const Query& list, int row);
};

} // namespace qv
