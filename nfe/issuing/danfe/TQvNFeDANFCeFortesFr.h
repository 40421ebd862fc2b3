#pragma once

#include "nfe/issuing/danfe/TQvNFeDANFCeFortes.h"
#include "platform/report/Report.h"

#include <QImage>
#include <QStringList>
#include <memory>
#include <vector>

namespace qv {
class RowSource;
}

namespace qv::nfe {

class TNFe;

// The report window of one receipt print: the sale receipt (rlVenda) and
// the cancellation receipt (rlCancelamento) of the printer's note, laid out
// on roll paper as wide as the printer's LarguraBobina.
class TQvNFeDANFCeFortesFr {
public:
    TQvNFeDANFCeFortesFr(TQvNFeDANFCeFortes& printer, TNFe& nfe);
    ~TQvNFeDANFCeFortesFr();
    TQvNFeDANFCeFortesFr(const TQvNFeDANFCeFortesFr&) = delete;
    TQvNFeDANFCeFortesFr& operator=(const TQvNFeDANFCeFortesFr&) = delete;

    // Lays out the chosen receipt and previews, prints or writes it; the
    // PDF file written, if any.
    QString Executar(bool cancelamento, bool resumido, TQvNFeDANFCeSaida saida);

    // The job title: NomeDocumento, else the key, "-cancelado" for the
    // cancellation receipt, and "-nfe.xml".
    QString TituloJob(bool cancelamento) const;
    // The text of the QR code: the note's qrCode, else built by the
    // component from the note.
    QString TextoQRCode() const;
    // The consult address: the note's urlChave, else the component's.
    QString UrlConsulta() const;
    // The emitter's address in one line.
    QString EnderecoEmitente() const;

    // One item's line(s) for a memo `widthMm` wide in the item font: the
    // first line and, but in the one-line layout, the quantities line.
    QString LinhaItem(int item, double widthMm) const;
    QString LinhaTotalItem(int item, double widthMm) const;

    bool Resumido = false;
    Report rlVenda{QStringLiteral("NFC-e")};
    Report rlCancelamento{QStringLiteral("NFC-e")};

private:
    void PrepararVenda();
    void PrepararCancelamento();
    void Papel(Report& report, const QString& caption);
    double Largura() const; // band width, px

    TQvNFeDANFCeFortes& printer_;
    TNFe& nfe_;
    std::unique_ptr<RowSource> itens_;
    QImage logo_;
    std::vector<QString> linhas_;
    std::vector<QString> linhasTotal_;
    std::vector<bool> cabe_; // the item's line fits the roll's width
};

} // namespace qv::nfe
