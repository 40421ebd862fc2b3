#pragma once
// The buttons and events of the issuing windows besides issuing itself:
// service status, refreshing a note, cancellation, correction letter,
// voiding a number range, reprint from a file, the certificate, the status
// window, the log, the carrier fields and the fiscal-note register. Input
// boxes and messages go through the program's dialog service, so that every
// command runs without a screen.
#include "nfe/issuing/IssuingFields.h"

#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QLineEdit;
class QWidget;

namespace qv {
class Connection;
}

namespace qv::nfe {

class AnswerTabs;
class TDFeSSL;
class TQvNFe;

// The carrier and volume fields that the freight choice fills.
struct CarrierFields {
    QString razao, endereco, cidade, uf, cnpjCpf, ie, quantidade;
};

// What the reprint's file dialog is asked.
struct FileRequest {
    QString title;
    QString defaultSuffix;
    QString filter;
    QString folder;
};

class MaintenanceCommands {
public:
    // `connection` is the program's connection (the NF-e window reads and
    // flags its `nf` rows there); `window` owns the dialogs it opens.
    MaintenanceCommands(TQvNFe& nfe, AnswerTabs& answers, QWidget* window, Connection* connection,
                        bool nfeWindow);
    ~MaintenanceCommands();
    MaintenanceCommands(const MaintenanceCommands&) = delete;
    MaintenanceCommands& operator=(const MaintenanceCommands&) = delete;

    // The window's parts the commands use.
    // Empties the note collection and builds the window's note again from
    // its fields with the number typed (the refresh).
    std::function<void()> RebuildNote;
    // The window's fields: the refresh asks about the note they name.
    std::function<IssuingFields()> Fields;
    // The issuer's CNPJ typed in the window (the voiding).
    std::function<QString()> EmitterCnpj;
    // Takes the serial number the certificate choice gives.
    QLineEdit* NumSerie = nullptr;
    // The certificate file and its password as the "Certificado" tab shows
    // them: the list and the expiry read that file.
    QLineEdit* ArquivoPFX = nullptr;
    QLineEdit* SenhaPFX = nullptr;
    // The reprint's file choice: the file, or empty when cancelled. A
    // file dialog by default.
    std::function<QString(const FileRequest&)> ChooseFile;
    // Shows the certificate choice modally and gives its result.
    std::function<int(QDialog&)> RunDialog;

    void btnStatusServClick();
    void btatualizarnfeClick();
    void btnCancelarChaveClick();
    void Button1Click(); // correction letter, NF-e window
    void btnInutilizarClick();
    void btnImprimirClick();
    void sbtnNumSerieClick();
    void btnDataValidadeClick();
    void QvNFe1StatusChange(int status);
    void QvNFe1GerarLog(const QString& line);
    void Button2Click(); // the fiscal-note register, NF-e window

    // The carrier fields for a freight choice: emptied when the issuer
    // pays ("0 - ..."), else the default carrier and one volume.
    static CarrierFields cbfretecontaExit(const QString& freightChoice);
    // The status window's text of a component status; empty when it shows
    // nothing.
    static QString statusText(int status);
    // Whether an event's own status means the note is cancelled.
    static bool cancellationRegistered(int eventStatus);

private:
    void showService(const QString& answerXml, const QString& fullReturn);
    void showBatchAnswer(const QString& title);
    // The newest saved note file of the key, or, without a key, of the
    // issuer, model, series and number given as characters 7 to 34 of a key.
    QString savedNoteFile(const QString& key, const QString& keyPart) const;
    // The façade that reads the certificate the tab names: one of its own
    // (kept in `own`) for the tab's file, so that the component's source
    // stays as it is; the component's when the tab names no file.
    TDFeSSL& shownCertificate(std::unique_ptr<TDFeSSL>& own) const;

    TQvNFe& nfe_;
    AnswerTabs& answers_;
    QWidget* window_;
    Connection* connection_;
    bool nfeWindow_;
};

} // namespace qv::nfe
