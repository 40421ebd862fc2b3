/*
 * Ties the maintenance steps to the issuing window: answers go to its tabs, the component's status
 * and log events go to the status window and the log, and the buttons open their dialogs. The
 * constructor hooks this object into the component and the destructor unhooks it, so the component
 * has to outlive it. The certificate buttons both work on the certificate the settings fields
 * currently name, typed or configured. File choice and the certificate list run through
 * replaceable functions, so they can be driven without a real dialog.
 */
#include "nfe/issuing/MaintenanceCommands.h"

#include "nfe/issuing/AnswerTabs.h"
#include "nfe/issuing/TfrmSelecionarCertificado.h"
#include "nfe/issuing/TfrmStatus.h"
#include "nfe/services/component/TQvNFe.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/WindowRegistry.h"
#include "stock/TFrmNotasFiscais.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace qv::nfe {

namespace {

// The file dialog the reprint opens when nothing else was put in its place.
QString fileDialog(QWidget* parent, const FileRequest& request) {
    QString filter = request.filter;
    // "Caption|pattern|Caption|pattern" as Qt's "Caption (pattern);;...".
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Keeps the caption of each pair and drops its pattern, because Qt reads the pattern from the
    // brackets in the caption: "XML (*.xml)|*.xml" passes on "XML (*.xml)". A last part without a
    // partner is ignored.
    QStringList qtFilters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        qtFilters << parts[i];
    QFileDialog dialog(parent, request.title, request.folder, qtFilters.join(QStringLiteral(";;")));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt wants the bare suffix, so "*.xml" is cut to "xml".
    dialog.setDefaultSuffix(QString(request.defaultSuffix).remove(QStringLiteral("*.")));
    // An empty path tells the caller that nothing was chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

MaintenanceCommands::MaintenanceCommands(TQvNFe& nfe, AnswerTabs& answers, QWidget* window,
                                         Connection* connection, bool nfeWindow)
    : MaintenanceSteps(nfe, connection, nfeWindow), answers_(answers), window_(window) {
    ChooseFile = [this](const FileRequest& request) { return fileDialog(window_, request); };
    RunDialog = [](QDialog& dialog) { return dialog.exec(); };
    // The cast holds because the handler is set on nfe_, itself a TQvNFe, and so is called with
    // that object.
    nfe_.OnStatusChange = [this](TQvDFe& component) {
        QvNFe1StatusChange(static_cast<TQvNFe&>(component).Status());
    };
    // The line is not marked handled: the component goes on with its own
    // logging and raising.
    nfe_.OnGerarLog = [this](const QString& line, bool&) { QvNFe1GerarLog(line); };
}

// Both handlers capture this object; left in place, the component's next status or log line would
// call into a destroyed one.
MaintenanceCommands::~MaintenanceCommands() {
    nfe_.OnStatusChange = nullptr;
    nfe_.OnGerarLog = nullptr;
}

// The response view gets the full return here, while showAnswer gives it the answer itself and
// leaves memoRespWS with its earlier text.
void MaintenanceCommands::showService(const QString& answerXml, const QString& fullReturn) {
    answers_.MemoResp->setPlainText(answerXml);
    answers_.memoRespWS->setPlainText(fullReturn);
    answers_.ShowResponseXml(fullReturn, &nfe_);
}

void MaintenanceCommands::showAnswer(const QString& answerXml) {
    answers_.MemoResp->setPlainText(answerXml);
    answers_.ShowResponseXml(answerXml, &nfe_);
}

void MaintenanceCommands::showXmlTab() {
    answers_.showXmlTab();
}

void MaintenanceCommands::addDados(const QStringList& lines) {
    answers_.addDados(lines);
}

// The settings fields may not be connected yet, hence the null tests. The password is passed only
// together with a file name; one typed beside an empty file field is ignored.
TDFeSSL& MaintenanceCommands::shownCertificate(std::unique_ptr<TDFeSSL>& own) const {
    const QString file = ArquivoPFX ? ArquivoPFX->text().trimmed() : QString();
    return MaintenanceSteps::shownCertificate(
        file, !file.isEmpty() && SenhaPFX ? SenhaPFX->text() : QString(), own);
}

void MaintenanceCommands::sbtnNumSerieClick() {
    // There is no certificate store here: the list holds the certificate of
    // the PKCS#12 file, and choosing it changes nothing of where the
    // certificate comes from.
    std::unique_ptr<TDFeSSL> own;
    // A filled `own` means the certificate came from the typed file, which decides the path shown
    // below. It stays in scope to the end because `ssl` may refer to the object it holds.
    TDFeSSL& ssl = shownCertificate(own);
    ssl.CertificateCnpj(); // loads the certificate's data when needed
    const TDadosCertificado& data = ssl.CertificateData();
    const QString file =
        own ? ArquivoPFX->text().trimmed() : nfe_.Configuracoes().Certificados().ArquivoPFX();
    TfrmSelecionarCertificado choice(window_);
    choice.lblOrigem->setText(
        QStringLiteral("Este sistema não tem repositório de certificados: a lista mostra o "
                       "certificado do arquivo ") +
        file + QStringLiteral("."));
    QTableWidget* grid = choice.StringGrid1;
    grid->setHorizontalHeaderLabels({QStringLiteral("Num.Série"), QStringLiteral("Razão Social"),
                                     QStringLiteral("CNPJ"), QStringLiteral("Validade"),
                                     QStringLiteral("Certificadora")});
    const int widths[] = {220, 250, 120, 80, 150};
    for (int i = 0; i < 5; ++i)
        grid->setColumnWidth(i, widths[i]);
    grid->setRowCount(1);
    // Without a holder CNPJ the single row stays without cells, and accepting the dialog then
    // empties NumSerie.
    if (!data.HolderCnpj.isEmpty()) {
        const QStringList cells{data.SerialNumber, data.HolderName, data.HolderCnpj,
                                data.ExpiryDate.toString(QStringLiteral("dd/MM/yyyy")),
                                data.CertifyingAuthority};
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(0, c, new QTableWidgetItem(cells[c]));
    }
    // Selects the row beforehand, so the clerk can accept without clicking on it.
    grid->setCurrentCell(0, 0);
    if (RunDialog(choice) != QDialog::Accepted || !NumSerie)
        return;
    // currentRow() is -1 when the grid has no current cell; the only row is taken then.
    const int row = grid->currentRow() < 0 ? 0 : grid->currentRow();
    const QTableWidgetItem* serial = grid->item(row, 0);
    NumSerie->setText(serial ? serial->text() : QString());
}

// An invalid expiry date formats as an empty text, so the message then shows no date.
void MaintenanceCommands::btnDataValidadeClick() {
    std::unique_ptr<TDFeSSL> own;
    dialogs::message(
        shownCertificate(own).CertificateExpiry().toString(QStringLiteral("dd/MM/yyyy")),
        QCoreApplication::applicationName());
}

// Idle only hides a status window that already exists, without creating one. A status without a
// text leaves the window as it was.
void MaintenanceCommands::QvNFe1StatusChange(int status) {
    if (status == stIdle) {
        if (TfrmStatus* window = TfrmStatus::instance())
            window->hide();
    } else if (const QString text = statusText(status); !text.isEmpty()) {
        TfrmStatus& window = TfrmStatus::ensure();
        window.lblStatus->setText(text);
        window.show();
        window.raise();
    }
    // Lets the status window paint now instead of when control returns to the event loop. Pending
    // clicks are delivered too, so other handlers can run before the component's call continues.
    QCoreApplication::processEvents();
}

void MaintenanceCommands::QvNFe1GerarLog(const QString& line) {
    answers_.memoLog->appendPlainText(line);
}

// Asks for the notes window with its kSaidas option on; only NotAvailable is reported to the
// clerk, other results pass silently.
void MaintenanceCommands::Button2Click() {
    if (WindowRegistry::open(QStringLiteral("TFrmNotasFiscais"), window_,
                             {{QString(TFrmNotasFiscais::kSaidas), true}}) ==
        WindowRegistry::OpenResult::NotAvailable)
        dialogs::inform(QStringLiteral("Janela ainda não disponível"));
}

} // namespace qv::nfe
