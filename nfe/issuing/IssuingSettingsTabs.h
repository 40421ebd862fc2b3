#pragma once
// The settings tabs of the issuing windows ("Emitente", "Certificado",
// "Arquivos", "WebService", "Geral"), added to a window's page control and
// copied to and from IssuingSettings.
#include "nfe/issuing/IssuingSettings.h"

#include <QHash>
#include <QObject>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;

namespace qv::nfe {

class TQvNFe;

// A group of radio buttons read and set by index, as the windows' radio
// groups are ("Regime", the environment).
class RadioGroup : public QObject {
    Q_OBJECT
public:
    RadioGroup(QGroupBox* box, const QStringList& items, int columns = 1);
    QGroupBox* box() const { return box_; }
    int itemIndex() const;    // -1 when none is checked
    void setItemIndex(int i); // out of range unchecks all
    QRadioButton* item(int i) const;

private:
    QGroupBox* box_;
    QList<QRadioButton*> buttons_;
};

class IssuingSettingsTabs : public QObject {
    Q_OBJECT
public:
    // Builds the five pages into `pages` ("Emitente" first, the other four
    // at the end) and fills the choice boxes with their entries.
    IssuingSettingsTabs(QTabWidget* pages, bool nfeWindow);
    ~IssuingSettingsTabs() override;

    bool nfeWindow() const { return nfeWindow_; }

    void fill(const IssuingSettings& settings);
    IssuingSettings read() const;
    // The four library boxes from the component (its presets may have
    // changed them); SSLType enabled only for the WinHttp and OpenSSL
    // transports.
    void RefreshSslCombos(const TQvNFe& nfe);
    // The folder choice for one path edit.
    void PathClick(QLineEdit* edit);
    // The file choice of the CA certificates.
    void ArquivoCAClick();
    // The file choice of the taxpayer's PKCS#12 certificate.
    void ArquivoPFXClick();

    QWidget* tsEmitente = nullptr;
    QWidget* tsCertificado = nullptr;
    QWidget* tsArquivos = nullptr;
    QWidget* tsWebService = nullptr;
    QWidget* tsGeral = nullptr;

    // Emitente
    QLineEdit* edtEmitCNPJ = nullptr;
    QLineEdit* edtEmitIE = nullptr;
    QLineEdit* edtEmitRazao = nullptr;
    QLineEdit* edtEmitFantasia = nullptr;
    QLineEdit* edtEmitFone = nullptr;
    QLineEdit* edtEmitCEP = nullptr;
    QLineEdit* edtEmitLogradouro = nullptr;
    QLineEdit* edtEmitNumero = nullptr;
    QLineEdit* edtEmitComp = nullptr;
    QLineEdit* edtEmitBairro = nullptr;
    QLineEdit* edtEmitCodCidade = nullptr;
    QLineEdit* edtEmitCidade = nullptr;
    QLineEdit* edtEmitUF = nullptr;
    RadioGroup* rbCRT = nullptr;

    // Certificado
    QComboBox* cbSSLLib = nullptr;
    QComboBox* cbCryptLib = nullptr;
    QComboBox* cbHttpLib = nullptr;
    QComboBox* cbXmlSignLib = nullptr;
    QLineEdit* edtArquivoPFX = nullptr;
    QToolButton* sbtnArquivoPFX = nullptr;
    QLineEdit* edtSenha = nullptr; // echoes as a password
    QLineEdit* edtNumSerie = nullptr;
    QToolButton* sbtnNumSerie = nullptr;
    QPushButton* btnDataValidade = nullptr;

    // Arquivos
    QLineEdit* edtPathNFe = nullptr;
    QLineEdit* edtPathCan = nullptr;
    QLineEdit* edtPathCCe = nullptr;
    QLineEdit* edtPathInu = nullptr;
    QLineEdit* edtPathEvento = nullptr;
    QToolButton* sbPathNFe = nullptr;
    QToolButton* sbPathCan = nullptr;
    QToolButton* sbPathCCe = nullptr;
    QToolButton* sbPathInu = nullptr;
    QToolButton* sbPathEvento = nullptr;
    QCheckBox* cbxSalvarArqs = nullptr; // the seven check boxes: shown in the NF-e window only
    QCheckBox* cbxPastaMensal = nullptr;
    QCheckBox* cbxAdicionaLiteral = nullptr;
    QCheckBox* cbxEmissaoPathNFe = nullptr;
    QCheckBox* cbxSalvaPathEvento = nullptr;
    QCheckBox* cbxSepararPorCNPJ = nullptr;
    QCheckBox* cbxSepararPorModelo = nullptr;

    // WebService
    QComboBox* cbUF = nullptr;
    RadioGroup* rgTipoAmb = nullptr;
    QCheckBox* cbxVisualizar = nullptr;
    QCheckBox* cbxSalvarSOAP = nullptr;
    QSpinBox* seTimeOut = nullptr;
    QComboBox* cbSSLType = nullptr;
    QLineEdit* edtArquivoCA = nullptr;
    QToolButton* sbtnArquivoCA = nullptr;

    // Geral
    QCheckBox* cbxAtualizarXML = nullptr;
    QCheckBox* cbxExibirErroSchema = nullptr;
    QLineEdit* edtFormatoAlerta = nullptr;
    QComboBox* cbFormaEmissao = nullptr;
    QComboBox* cbModeloDF = nullptr;
    QComboBox* cbVersaoDF = nullptr;
    QCheckBox* cbxRetirarAcentos = nullptr;
    QLineEdit* edtPathLogs = nullptr;
    QToolButton* sbtnPathSalvar = nullptr;
    QLineEdit* edtPathSchemas = nullptr;
    QToolButton* spPathSchemas = nullptr;
    QLineEdit* edtIdToken = nullptr;
    QLineEdit* edtToken = nullptr; // echoes as a password
    QCheckBox* ckSalvar = nullptr; // shown in the NF-e window only

private:
    // A library box chosen: a library this build does not have is refused
    // with the component's message and the box goes back to what it held;
    // a preset of "SSLLib" shows its three libraries.
    void libraryChosen(QComboBox* box, IssuingSettings::LibraryBox kind, int index);

    bool nfeWindow_;
    bool filling_ = false;
    QHash<QComboBox*, int> accepted_; // each library box's last accepted index
    // What the file held for the keys this window has no control for, kept
    // so that a save writes them back unchanged.
    IssuingSettings loaded_;
};

} // namespace qv::nfe
