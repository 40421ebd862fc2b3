#pragma once
#include <QString>
#include <optional>

namespace qv {

class Connection;

// A note the shop issued that still speaks for a document at the
// authority: authorised, or sent and never answered (the authority may have
// authorised it). While one stands, the document's goods are declared as
// moved and its amount as charged: the sale is not cancelled, nor the stock
// document deleted, until the note is cancelled by its event.
struct LiveNote {
    int modelo = 0;
    QString serie;
    QString numero;
    QString chave;
    bool authorised = true; // false: sent, the answer never came
    // The return document the note is of; empty for the document's own note.
    QString devolucao;

    // "NF-e 62 (série 1, chave ...)".
    QString name() const;
};

// The one reading of whether a sale or a stock document has a live note,
// for the sale's cancellation and the stock window's deletions. Each is read
// inside the caller's transaction, after the caller has locked the sale.
class LiveNotes {
public:
    // The sale's own NF-e or NFC-e, or the note of one of its returns (a
    // return tied to the sale, or whose note names one of the sale's notes
    // as its reference). A note of the sale's number kept only in the
    // register (written before the program kept each note's life) counts
    // while the register holds it, with its key, not cancelled. The sale's
    // own note first.
    static std::optional<LiveNote> ofSale(Connection& connection, const QString& vendaI);

    // The note of a document of the stock window (its number, type and
    // party); a sale's exits ("SV", "SB") answer as the sale does.
    static std::optional<LiveNote> ofStockDocument(Connection& connection, const QString& documento,
                                                   const QString& tipoMov, int favorecido);

    // The refusal a clerk reads: the note, what to do in the NF-e window,
    // then `afterwards` ("cancele a venda", "exclua o documento").
    // `subject` names the document after "de" ("desta venda", "deste
    // documento").
    static QString refusal(const LiveNote& note, const QString& subject, const QString& afterwards);
};

} // namespace qv
