#pragma once
#include <QMainWindow>
#include <QString>
#include <memory>

class QLabel;
class QMenuBar;
class QStatusBar;
class QTimer;

namespace qv {

class FormBehaviour;
struct MenuEntry;

// The main window: the shop's menu, toolbar and function keys, which open
// every other window after the access gate of their entry, and the status
// bar that shows the logged-in state (kept in the Session). Its first show
// runs the login and the start-up steps.
class TFrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmPrincipal(QWidget* parent = nullptr);
    ~TFrmPrincipal() override;

    // The main window, or null after refusing a short date format other than
    // "dd/MM/yyyy" ("Configuração da Data do Windows, Inválida").
    static std::unique_ptr<TFrmPrincipal> create();
    static bool VerificarFormatoData();
    // The file's modification date and time as local text, or
    // "Nome de Arquivo Inválido" when there is no such file.
    static QString DataArquivo(const QString& path);
    // Where the version text is read from: the program file under its fixed
    // name in the running program's folder.
    static QString programFilePath();

    // Runs the menu or toolbar entry of that handler name ("Clientes1Click"),
    // gate included. False when no entry has that name.
    bool runHandler(const QString& handler);

    // Text of status-bar panel `index` (0 to 7).
    QString panelText(int index) const;
    QString panel2Text() const;
    // True when the login chose to leave the program.
    bool applicationEnded() const { return applicationEnded_; }

    QMenuBar* MainMenu1 = nullptr;
    QStatusBar* sb = nullptr;
    QLabel* Panel2 = nullptr;
    QTimer* Timer1 = nullptr;

public slots:
    // The first show: login, company parameters, version text, card
    // settlement and trade name.
    void FormShow();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void buildToolbar();
    void buildStatusBar();
    void showSession();
    void runEntry(const MenuEntry& entry);
    bool keyPreview(QKeyEvent* event);

    FormBehaviour* behaviour_ = nullptr;
    QList<QLabel*> panels_;
    bool shown_ = false;
    bool applicationEnded_ = false;
};

} // namespace qv
