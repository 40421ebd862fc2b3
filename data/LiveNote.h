#pragma once
#include <QString>

#include <optional>

namespace qv {

class Connection;

// The note the shop issued for a document (a sale or a stock document)
// that still stands for it: authorised, or sent and still unanswered (the
// authority may have authorised it). A note refused, denied, never sent or
// cancelled by its event does not stand for its document.
struct LiveNote {
    int id = 0;     // its row of `nfe_emissao`
    int modelo = 0; // 55 NF-e, 65 NFC-e
    int serie = 0;
    int numero = 0;
    QString chave;
    QString situacao;
    QString protocolo;

    bool authorised() const;
    // "NFC-e 42 (série 1, chave ...)".
    QString name() const;
    // "autorizada (protocolo ...)", "enviada e ainda sem resposta da SEFAZ".
    QString state() const;

    // The document's newest standing note of the movement type given (a
    // sale's is "SV"), of either model; none when it has none. With `lock`
    // the row is read as it is committed now and held for the caller's
    // transaction.
    static std::optional<LiveNote> of(Connection& connection, const QString& documento,
                                      const QString& tipomov, bool lock = false);
};

} // namespace qv
