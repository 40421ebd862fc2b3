#pragma once
// The buttons and events of the issuing windows besides issuing itself,
// without their screen: service status, refreshing a note, cancellation,
// correction letter, voiding a number range, reprint from a file, the
// certificate the settings name and the carrier fields. Input boxes and
// messages go through the program's dialog service; the authority's answers
// are shown through the window's answer tabs, which the window's commands
// put in place.
#include "nfe/issuing/IssuingFields.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qv {
class Connection;
}

namespace qv::nfe {

class NotaFiscal;
class TDFeSSL;
class TRetInfEvento;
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

class MaintenanceSteps {
public:
    // `connection` is the program's connection (the NF-e window reads and
    // flags its `nf` rows there).
    MaintenanceSteps(TQvNFe& nfe, Connection* connection, bool nfeWindow);
    virtual ~MaintenanceSteps();
    MaintenanceSteps(const MaintenanceSteps&) = delete;
    MaintenanceSteps& operator=(const MaintenanceSteps&) = delete;

    // The window's parts the commands use.
    // Empties the note collection and builds the window's note again from
    // its fields with the number typed (the refresh).
    std::function<void()> RebuildNote;
    // The window's fields: the refresh asks about the note they name.
    std::function<IssuingFields()> Fields;
    // The issuer's CNPJ typed in the window (the voiding).
    std::function<QString()> EmitterCnpj;
    // The reprint's file choice: the file, or empty when cancelled.
    std::function<QString(const FileRequest&)> ChooseFile;

    void btnStatusServClick();
    void btatualizarnfeClick();
    void btnCancelarChaveClick();
    void Button1Click(); // correction letter, NF-e window
    void btnInutilizarClick();
    void btnImprimirClick();

    // The carrier fields for a freight choice: emptied when the issuer
    // pays ("0 - ..."), else the default carrier and one volume.
    static CarrierFields cbfretecontaExit(const QString& freightChoice);
    // The status window's text of a component status; empty when it shows
    // nothing.
    static QString statusText(int status);
    // What the clerk reads once the authority registered the cancellation
    // of the note of `key`: the note named, the event's moment on the
    // shop's clock, its protocol and the authority's status.
    static QString cancelledText(const QString& key, const TRetInfEvento& answer);

protected:
    // The answer tabs: the authority's answer and the full return, shown
    // as a page too.
    virtual void showService(const QString& answerXml, const QString& fullReturn) = 0;
    // The answer alone, the full return left as it was.
    virtual void showAnswer(const QString& answerXml) = 0;
    virtual void showXmlTab() = 0;
    // Lines added to the answer's data.
    virtual void addDados(const QStringList& lines) = 0;

    // The façade that reads the certificate the "Certificado" tab names
    // (its file and password): one of its own (kept in `own`) for that
    // file, so that the component's source stays as it is; the component's
    // when the tab names no file.
    TDFeSSL& shownCertificate(const QString& file, const QString& password,
                              std::unique_ptr<TDFeSSL>& own) const;

    TQvNFe& nfe_;
    Connection* connection_;
    bool nfeWindow_;

private:
    void showBatchAnswer(const QString& title);
    // Whether the note was cancelled by its event: its file says so, or
    // its row here does.
    bool cancelledNote(NotaFiscal& note) const;
    // The newest saved note file of the key, or, without a key, of the
    // issuer, model, series and number given as characters 7 to 34 of a key.
    QString savedNoteFile(const QString& key, const QString& keyPart) const;
};

} // namespace qv::nfe
