#pragma once
// The maintenance commands on the issuing windows' screen: their answers
// shown in the answer tabs, the status window, the log, the certificate
// choice and its expiry, the reprint's file dialog and the fiscal-note
// register. What they do is in MaintenanceSteps.
#include "nfe/issuing/MaintenanceSteps.h"

class QDialog;
class QLineEdit;
class QWidget;

namespace qv::nfe {

class AnswerTabs;

class MaintenanceCommands : public MaintenanceSteps {
public:
    // `window` owns the dialogs it opens.
    MaintenanceCommands(TQvNFe& nfe, AnswerTabs& answers, QWidget* window, Connection* connection,
                        bool nfeWindow);
    ~MaintenanceCommands() override;

    // Takes the serial number the certificate choice gives.
    QLineEdit* NumSerie = nullptr;
    // The certificate file and its password as the "Certificado" tab shows
    // them: the list and the expiry read that file.
    QLineEdit* ArquivoPFX = nullptr;
    QLineEdit* SenhaPFX = nullptr;
    // Shows the certificate choice modally and gives its result.
    std::function<int(QDialog&)> RunDialog;

    void sbtnNumSerieClick();
    void btnDataValidadeClick();
    void QvNFe1StatusChange(int status);
    void QvNFe1GerarLog(const QString& line);
    void Button2Click(); // the fiscal-note register, NF-e window

protected:
    void showService(const QString& answerXml, const QString& fullReturn) override;
    void showAnswer(const QString& answerXml) override;
    void showXmlTab() override;
    void addDados(const QStringList& lines) override;

private:
    TDFeSSL& shownCertificate(std::unique_ptr<TDFeSSL>& own) const;

    AnswerTabs& answers_;
    QWidget* window_;
};

} // namespace qv::nfe
