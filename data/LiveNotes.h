#pragma once
#include <QString>
#include <QVariantList>
#include <optional>

namespace qv {

class Connection;

// A note the shop issued that still speaks for a document at the
// authority: authorised, or sent and never answered (the authority may have
// authorised it). While one stands, the document's goods are declared as
// moved and its amount as charged: the sale is not cancelled, nor the stock
// document deleted, until the note is cancelled by its event.
struct LiveNote {
    int id = 0;     // its row of `nfe_emissao`; 0 for a note kept only in the register
    int modelo = 0; // 55 NF-e, 65 NFC-e
    QString serie;
    QString numero;
    QString chave;
    QString situacao; // authorised, or sent and never answered
    QString protocolo;
    // The return document the note is of; empty for the document's own note.
    QString devolucao;

    bool authorised() const;
    // "NF-e 62 (série 1, chave ...)".
    QString name() const;
    // "autorizada (protocolo ...)", "enviada e ainda sem resposta da SEFAZ".
    QString state() const;

    // The document's own newest standing note of the movement type given (a
    // sale's is "SV"), of either model; none when it has none. A stock
    // document is its number, type and party (`favorecido`, as its rows
    // carry it): another party's document of the same number has notes of
    // its own. With `lock` the row is read as it is committed now and held
    // for the caller's transaction.
    static std::optional<LiveNote> of(Connection& connection, const QString& documento,
                                      const QString& tipomov, bool lock = false,
                                      std::optional<int> favorecido = std::nullopt);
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
    // party); a sale's exits ("SV", "SB") answer as the sale does. Read as
    // committed now and held for the caller's transaction, which takes the
    // lock a note's hold takes (ShopParameters::lockCounters) first: a note
    // held meanwhile at another counter is seen once it is committed.
    static std::optional<LiveNote> ofStockDocument(Connection& connection, const QString& documento,
                                                   const QString& tipoMov, int favorecido);

    // The condition over a row of `nfe_emissao` (its columns prefixed by
    // `alias`, "E.": never empty, the condition reads another table) that
    // it is a note of the stock document of
    // party `favorecido` (the number and type are the caller's), and its
    // values in order. A note names the document's party, but a client's
    // return (an "ED" document tied to its sale, whose rows carry the
    // return payee) names the buyer: it is the return's note whatever buyer
    // it names. A note held before the party was kept names none, and is
    // the document's whatever its party.
    static QString partyCondition(const QString& alias);
    static QVariantList partyValues(int favorecido);

    // The refusal a clerk reads: the note, what to do in the NF-e window,
    // then `afterwards` ("cancele a venda", "exclua o documento").
    // `subject` names the document after "de" ("desta venda", "deste
    // documento").
    static QString refusal(const LiveNote& note, const QString& subject, const QString& afterwards);
};

} // namespace qv
