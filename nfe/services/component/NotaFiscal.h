#pragma once

#include "nfe/model/TNFe.h"
#include "nfe/model/TNFeR.h"
#include "nfe/model/TNFeW.h"

#include <QDateTime>
#include <QString>

namespace qv::nfe {

class TQvNFe;

// One NF-e or NFC-e of the component: its document model with the model's
// writer and reader, and the texts made from it (generated, signed, the
// writer's alerts, the validation errors) and its file name. Texts are
// Unicode and always begin with one UTF-8 declaration.
class NotaFiscal {
public:
    // A new note with the settings' model, layout, environment and emission
    // type (and the DANFE printer's layout as tpImp).
    explicit NotaFiscal(TQvNFe& owner);
    NotaFiscal(const NotaFiscal&) = delete;
    NotaFiscal& operator=(const NotaFiscal&) = delete;

    TNFe Document;
    TNFeW Writer{Document};
    TNFeR Reader{Document};

    QString SignedXml() const { return signedXml_; }
    QString CurrentXml() const { return currentXml_; }
    QString Alerts() const { return alerts_; }
    QString ValidationError() const { return validationError_; }
    QString FullValidationError() const { return fullValidationError_; }
    QString FileName() const { return fileName_; }
    void SetFileName(const QString& fileName) { fileName_ = fileName; }

    // The 44 digits of the access key (from infNFe Id).
    QString KeyDigits() const;
    int StatusCode() const;
    QString StatusReason() const;
    bool IsConfirmed() const;
    bool IsProcessed() const;
    // Denied use (110, 301, 302, 303): a note without fiscal value, whose
    // files are kept apart from the authorised notes.
    bool IsDenied() const;

    // Writes the XML from the document into CurrentXml and returns it. A
    // note with a file whose key changed keeps the folder, under the new key.
    QString GenerateXml();
    // Checks the issuer's CNPJ against the certificate, signs, fills the
    // NFC-e QR code and consult address, and saves the signed note when
    // the settings ask for it.
    void Sign();
    // Checks the XML against the schema of its layout; raises
    // EQvNFeException on failure (with the validator's detail when
    // ExibirErroSchema is on), changing neither text.
    void Validate();
    // Fills the document from an NFe or nfeProc text.
    bool LoadFromXml(const QString& xml);
    // Saves CurrentXml (generated first when empty) under FullFileName.
    bool SaveXml(const QString& fileName = QString(), const QString& folder = QString());
    // Prints through the component's DANFE printer.
    void Print();
    QString GetSignedXml();
    // Stores the text behind one UTF-8 declaration; SignedXml follows it
    // when it holds a signature, else is cleared.
    void SetCurrentXml(const QString& xml);
    // Key digits + "-nfe.xml", or "-den.xml" for a denied note; raises
    // without a key.
    QString DefaultFileName() const;
    // The note's folder (by its issuer, model and date), ending with "/";
    // a denied note's is its sub-folder "Denegadas", so that the notes'
    // folder holds only notes that may be printed as valid.
    QString DocumentFolder() const;
    // The name (DefaultFileName when empty) in its own folder, or in the
    // given one, or in DocumentFolder.
    QString FullFileName(const QString& fileName = QString(),
                         const QString& folder = QString()) const;

private:
    TQvNFe& owner_;
    QString signedXml_;
    QString currentXml_;
    QString alerts_;
    QString validationError_;
    QString fullValidationError_;
    QString fileName_;
};

} // namespace qv::nfe
