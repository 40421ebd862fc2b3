#pragma once
#include <QString>

#include <optional>

namespace qv {
class Connection;
}

namespace qv::nfe {

// One note's life in `nfe_emissao`: the document it is for, the number it
// holds, its key and signed XML, and what the authority said of it.
struct NoteRecord {
    int id = 0;
    int modelo = 0;
    int serie = 0;
    int numero = 0;
    QString documento; // the sale or the stock document
    QString tipomov;   // the movement type of the items
    QString chave;
    QString xml; // the signed note as sent
    QString situacao;
    int cstat = 0;
    QString xmotivo;
    QString protocolo;
    QString recibo;

    // The states of `situacao`.
    static QString semResposta() { return QStringLiteral("sem resposta"); }
    static QString autorizada() { return QStringLiteral("autorizada"); }
    static QString denegada() { return QStringLiteral("denegada"); }
    static QString rejeitada() { return QStringLiteral("rejeitada"); }
    static QString cancelada() { return QStringLiteral("cancelada"); }
};

// What holding a number gave: the row, or the number to try instead.
struct NumberHold {
    bool held = false;
    int id = 0;
    int number = 0; // the number held, or the next free one
};

// The table of notes under way and issued. Numbers are held under the lock
// of the shop's row, so two terminals never hold the same one.
class NoteRecords {
public:
    // The latest note of the document in the model; none when it has none.
    static std::optional<NoteRecord> lastOf(Connection& connection, const QString& documento,
                                            int modelo);
    static std::optional<NoteRecord> byNumber(Connection& connection, int modelo, int serie,
                                              int numero);
    static std::optional<NoteRecord> byKey(Connection& connection, const QString& chave);

    // Holds the record's number for its document, with its key and signed
    // XML, as a note whose answer has not come ("sem resposta"), in a
    // transaction of its own. A number held by another document, used by
    // another sale or taken by a note already answered is not held: the
    // result then gives the next free number.
    static NumberHold hold(Connection& connection, const NoteRecord& record);

    // The highest number held in the model and series; 0 when none.
    static int highest(Connection& connection, int modelo, int serie);

    // Writes what the authority said of the note, inside the caller's
    // transaction when there is one.
    static void answer(Connection& connection, const NoteRecord& record);
    // The note of the key became another key's (the authority holds that one).
    static void rekey(Connection& connection, int id, const QString& chave, const QString& xml);
    // A note cancelled by its event frees its document for another note.
    static void cancelled(Connection& connection, const QString& chave);
};

} // namespace qv::nfe
