/*
 * Builds the five settings tabs of an invoice issuing window and carries an IssuingSettings value
 * into their widgets and back out. The constructor creates the widgets, fills the choice boxes and
 * only then starts listening to the four library boxes. fill() shows a set of settings and keeps a
 * copy, and read() lays the widgets' values over that copy, so fill() has to come first for the
 * fields without a widget to survive. A library picked by the operator passes through
 * libraryChosen(), which refuses what the build lacks and spreads a preset over the other boxes.
 * Nothing here reads or writes the INI file.
 */
#include "nfe/issuing/IssuingSettingsTabs.h"

#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/config/TConfiguracoesNFe.h"
#include "platform/core/Dialogs.h"
#include "platform/files/DataFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace qv::nfe {

namespace {

// An entry's position is the number kept in the settings, and fill() and RefreshSslCombos() use
// library constants directly as positions. libOpenSSL must therefore stay at 1 here, and an entry
// inserted or moved in this list or the ones below would make stored numbers select something
// else.
const QStringList kSSLLib{"libNone",     "libOpenSSL", "libCapicom", "libCapicomSoapHttp",
                          "libWinCrypt", "libCustom"};
const QStringList kCryptLib{"cryNone", "cryOpenSSL", "cryCapicom", "cryWinCrypt"};
const QStringList kHttpLib{"httpNone", "httpWinINet", "httpWinHttp", "httpOpenSSL", "httpIndy"};
const QStringList kXmlSignLib{"xsNone", "xsXmlSec", "xsMsXml", "xsMsXmlCapicom", "xsLibXml2"};
const QStringList kSSLType{"LT_all",     "LT_SSLv2",   "LT_SSLv3",   "LT_TLSv1",
                           "LT_TLSv1_1", "LT_TLSv1_2", "LT_TLSv1_3", "LT_SSHv2"};
// The stored number is again the position: 0 selects teNormal and 8 teOffLine.
const QStringList kFormaEmissao{"teNormal", "teContingencia", "teSCAN",  "teDPEC",   "teFSDA",
                                "teSVCAN",  "teSVCRS",        "teSVCSP", "teOffLine"};
const QStringList kModeloDF{"moNFe", "moNFCe"};
// The default versaoDF of 3 lands on ve400, the fourth entry.
const QStringList kVersaoDF{"ve200", "ve300", "ve310", "ve400"};
// Unlike the lists above, this one is stored and looked up by its text, so the order of the states
// can change without harming existing files.
const QStringList kStates{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                          "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                          "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

// Gives a widget its Qt object name, by which findChild and style sheets can reach it, and hands
// the same pointer back with its own type, so creation and naming fit in one expression.
// QLatin1String means the names have to stay plain ASCII or Latin-1.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// The box is not editable, so its text is one of its entries, or empty when nothing is selected.
// read() relies on this when it takes the state from cbUF as text.
QComboBox* choiceBox(QWidget* parent, const char* name) {
    auto* box = named(new QComboBox(parent), name);
    box->setEditable(false);
    return box;
}

// A box cleared and filled with its entries, on its first one.
void fillBox(QComboBox* box, const QStringList& entries) {
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(0);
}

// The stored index, or no selection when it names no entry.
void setIndex(QComboBox* box, int index) {
    // The range is checked against the entries the box has now, so the box must be filled first.
    // With the four entries of kVersaoDF, 3 selects ve400 while 4 or -1 leaves the box blank, and
    // read() then returns -1 instead of the number that was stored.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

// An edit with its folder or file button, in one row.
QWidget* withButton(QWidget* parent, QLineEdit* edit, QToolButton* button) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The callers create the edit and the button without a parent; from here the row owns them and
    // deletes them with itself.
    edit->setParent(row);
    button->setParent(row);
    button->setText(QStringLiteral("..."));
    // The stretch of 1 gives the edit the spare width, while the button keeps its own size.
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

} // namespace

// Lays radio buttons in a group box, row by row, and treats them as one choice numbered from 0.
// The group box is the parent of both this object and the buttons, so they go away together.
// `columns` must be at least 1, since it divides the position: with 2 columns, item 1 goes to row
// 0, column 1, and item 2 to row 1, column 0.
RadioGroup::RadioGroup(QGroupBox* box, const QStringList& items, int columns)
    : QObject(box), box_(box) {
    auto* layout = new QGridLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        buttons_ << b;
        layout->addWidget(b, i / columns, i % columns);
    }
}

// Returns the position of the checked button, or -1 when none is checked, a state setItemIndex()
// can produce.
int RadioGroup::itemIndex() const {
    for (int i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked())
            return i;
    return -1;
}

// Checks the button at `index` and clears the others; an index outside the list, such as -1,
// leaves none checked.
void RadioGroup::setItemIndex(int index) {
    for (int i = 0; i < buttons_.size(); ++i) {
        // Qt ignores an attempt to uncheck the checked button of an exclusive group, so
        // exclusivity is lifted while each button is set. Without this, an index outside the list
        // would leave the old choice standing.
        buttons_[i]->setAutoExclusive(false);
        buttons_[i]->setChecked(i == index);
        buttons_[i]->setAutoExclusive(true);
    }
}

// Gives nullptr for a position outside the list, because value() falls back to a default pointer,
// so callers must check when the position is not a fixed one.
QRadioButton* RadioGroup::item(int i) const {
    return buttons_.value(i);
}

// The tabs are built inside `pages`, which also owns this object, so both live as long as the tab
// widget. `nfeWindow` decides only which check boxes are visible: the hidden ones still exist, and
// fill() and read() treat them like the others, so their values come through unchanged in the
// other window.
IssuingSettingsTabs::IssuingSettingsTabs(QTabWidget* pages, bool nfeWindow)
    : QObject(pages), nfeWindow_(nfeWindow) {
    // Emitente
    tsEmitente = named(new QWidget(pages), "tsEmitente");
    {
        auto* form = new QFormLayout(tsEmitente);
        // The member pointer is taken by reference, so one call creates the edit, sets the member
        // and adds the labelled row.
        const auto edit = [&](QLineEdit*& e, const char* name, const QString& label) {
            e = named(new QLineEdit(tsEmitente), name);
            form->addRow(label, e);
        };
        edit(edtEmitCNPJ, "edtEmitCNPJ", QStringLiteral("CNPJ"));
        edit(edtEmitIE, "edtEmitIE", QStringLiteral("Inscrição Estadual"));
        edit(edtEmitRazao, "edtEmitRazao", QStringLiteral("Razão Social"));
        edit(edtEmitFantasia, "edtEmitFantasia", QStringLiteral("Fantasia"));
        edit(edtEmitFone, "edtEmitFone", QStringLiteral("Fone"));
        edit(edtEmitCEP, "edtEmitCEP", QStringLiteral("CEP"));
        edit(edtEmitLogradouro, "edtEmitLogradouro", QStringLiteral("Logradouro"));
        edit(edtEmitNumero, "edtEmitNumero", QStringLiteral("Número"));
        edit(edtEmitComp, "edtEmitComp", QStringLiteral("Complemento"));
        edit(edtEmitBairro, "edtEmitBairro", QStringLiteral("Bairro"));
        edit(edtEmitCodCidade, "edtEmitCodCidade", QStringLiteral("Cód. Cidade"));
        edit(edtEmitCidade, "edtEmitCidade", QStringLiteral("Cidade"));
        edit(edtEmitUF, "edtEmitUF", QStringLiteral("UF"));
        // The object name belongs to the group box, while the member rbCRT is the RadioGroup laid
        // over it; a lookup by name therefore finds the box and not the RadioGroup.
        auto* regime = named(new QGroupBox(QStringLiteral("Regime"), tsEmitente), "rbCRT");
        rbCRT = new RadioGroup(regime, {QStringLiteral("Normal"), QStringLiteral("Simples"),
                                        QStringLiteral("Simples - excesso de receita bruta")});
        rbCRT->setItemIndex(1);
        form->addRow(regime);
    }
    // Goes in front of any tabs the window already has, while the four tabs below are appended
    // after them. A window with one tab of its own ends up with Emitente, its own tab,
    // Certificado, Arquivos, WebService and Geral.
    pages->insertTab(0, tsEmitente, QStringLiteral("Emitente"));

    // Certificado
    tsCertificado = named(new QWidget(pages), "tsCertificado");
    {
        auto* form = new QFormLayout(tsCertificado);
        cbSSLLib = choiceBox(tsCertificado, "cbSSLLib");
        cbCryptLib = choiceBox(tsCertificado, "cbCryptLib");
        cbHttpLib = choiceBox(tsCertificado, "cbHttpLib");
        cbXmlSignLib = choiceBox(tsCertificado, "cbXmlSignLib");
        form->addRow(QStringLiteral("SSLLib"), cbSSLLib);
        form->addRow(QStringLiteral("CryptLib"), cbCryptLib);
        form->addRow(QStringLiteral("HttpLib"), cbHttpLib);
        form->addRow(QStringLiteral("XMLSignLib"), cbXmlSignLib);
        edtArquivoPFX = named(new QLineEdit, "edtArquivoPFX");
        sbtnArquivoPFX = named(new QToolButton, "sbtnArquivoPFX");
        form->addRow(QStringLiteral("Arquivo PFX"),
                     withButton(tsCertificado, edtArquivoPFX, sbtnArquivoPFX));
        connect(sbtnArquivoPFX, &QToolButton::clicked, this, [this] { ArquivoPFXClick(); });
        edtSenha = named(new QLineEdit(tsCertificado), "edtSenha");
        edtSenha->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral("Senha"), edtSenha);
        edtNumSerie = named(new QLineEdit, "edtNumSerie");
        sbtnNumSerie = named(new QToolButton, "sbtnNumSerie");
        form->addRow(QStringLiteral("Número de Série"),
                     withButton(tsCertificado, edtNumSerie, sbtnNumSerie));
        btnDataValidade = named(new QPushButton(QStringLiteral("Data de Validade"), tsCertificado),
                                "btnDataValidade");
        form->addRow(QString(), btnDataValidade);
    }
    pages->addTab(tsCertificado, QStringLiteral("Certificado"));

    // Arquivos
    tsArquivos = named(new QWidget(pages), "tsArquivos");
    {
        auto* form = new QFormLayout(tsArquivos);
        const auto path = [&](QLineEdit*& e, QToolButton*& b, const char* edit, const char* button,
                              const QString& label) {
            e = named(new QLineEdit, edit);
            b = named(new QToolButton, button);
            form->addRow(label, withButton(tsArquivos, e, b));
            // The click handler runs long after this helper has returned, so it keeps its own copy
            // of the pointer and not a reference to the parameter.
            QLineEdit* target = e;
            connect(b, &QToolButton::clicked, this, [this, target] { PathClick(target); });
        };
        path(edtPathNFe, sbPathNFe, "edtPathNFe", "sbPathNFe",
             QStringLiteral("Pasta Arquivos NFe"));
        path(edtPathCan, sbPathCan, "edtPathCan", "sbPathCan",
             QStringLiteral("Pasta Arquivos Cancelamento"));
        path(edtPathCCe, sbPathCCe, "edtPathCCe", "sbPathCCe",
             QStringLiteral("Pasta Arquivos CC-e - Carta de Correção"));
        path(edtPathInu, sbPathInu, "edtPathInu", "sbPathInu",
             QStringLiteral("Pasta Arquivos Inutilização"));
        path(edtPathEvento, sbPathEvento, "edtPathEvento", "sbPathEvento",
             QStringLiteral("Pasta Arquivos Evento"));
        const auto check = [&](QCheckBox*& c, const char* name, const QString& caption) {
            c = named(new QCheckBox(caption, tsArquivos), name);
            form->addRow(c);
            // The check box is created in both windows even when hidden, because fill() and read()
            // use it without testing for null.
            c->setVisible(nfeWindow);
        };
        check(cbxSalvarArqs, "cbxSalvarArqs",
              QStringLiteral("Salvar Arquivos em Pastas Separadas"));
        check(cbxPastaMensal, "cbxPastaMensal", QStringLiteral("Criar Pastas Mensalmente"));
        check(cbxAdicionaLiteral, "cbxAdicionaLiteral",
              QStringLiteral("Adicionar Literal no nome das pastas"));
        check(cbxEmissaoPathNFe, "cbxEmissaoPathNFe",
              QStringLiteral("Salvar Documento pelo campo Data de Emissão"));
        check(cbxSalvaPathEvento, "cbxSalvaPathEvento",
              QStringLiteral("Salvar Arquivos de Eventos"));
        check(cbxSepararPorCNPJ, "cbxSepararPorCNPJ",
              QStringLiteral("Separar Arqs pelo CNPJ do Certificado"));
        check(cbxSepararPorModelo, "cbxSepararPorModelo",
              QStringLiteral("Separar Arqs pelo Modelo do Documento"));
    }
    pages->addTab(tsArquivos, QStringLiteral("Arquivos"));

    // WebService
    tsWebService = named(new QWidget(pages), "tsWebService");
    {
        auto* outer = new QVBoxLayout(tsWebService);
        auto* group = new QGroupBox(QStringLiteral("WebService"), tsWebService);
        outer->addWidget(group);
        outer->addStretch();
        auto* form = new QFormLayout(group);
        cbUF = choiceBox(group, "cbUF");
        form->addRow(QStringLiteral("Selecione UF do Emitente:"), cbUF);
        auto* amb = named(new QGroupBox(QStringLiteral("Selecione o Ambiente de Destino"), group),
                          "rgTipoAmb");
        rgTipoAmb =
            new RadioGroup(amb, {QStringLiteral("Produção"), QStringLiteral("Homologação")}, 2);
        rgTipoAmb->setItemIndex(0);
        form->addRow(amb);
        cbxVisualizar =
            named(new QCheckBox(QStringLiteral("Visualizar Mensagem"), group), "cbxVisualizar");
        cbxSalvarSOAP =
            named(new QCheckBox(QStringLiteral("Salvar envelope SOAP"), group), "cbxSalvarSOAP");
        form->addRow(cbxVisualizar);
        form->addRow(cbxSalvarSOAP);
        seTimeOut = named(new QSpinBox(group), "seTimeOut");
        // The range has to be set before the value: a new QSpinBox stops at 99 and would cut the
        // 5000 below down to that.
        seTimeOut->setRange(IssuingSettings::kMinTimeOutMs, IssuingSettings::kMaxTimeOutMs);
        seTimeOut->setSingleStep(10);
        seTimeOut->setSuffix(QStringLiteral(" ms"));
        seTimeOut->setValue(5000);
        form->addRow(QStringLiteral("TimeOut"), seTimeOut);
        cbSSLType = choiceBox(group, "cbSSLType");
        cbSSLType->setToolTip(QStringLiteral("Depende de configuração de  SSL.HttpLib"));
        form->addRow(QStringLiteral("SSLType"), cbSSLType);
        edtArquivoCA = named(new QLineEdit, "edtArquivoCA");
        sbtnArquivoCA = named(new QToolButton, "sbtnArquivoCA");
        form->addRow(QStringLiteral("Certificados das Autoridades (PEM)"),
                     withButton(group, edtArquivoCA, sbtnArquivoCA));
        connect(sbtnArquivoCA, &QToolButton::clicked, this, [this] { ArquivoCAClick(); });
    }
    pages->addTab(tsWebService, QStringLiteral("WebService"));

    // Geral
    tsGeral = named(new QWidget(pages), "tsGeral");
    {
        auto* outer = new QVBoxLayout(tsGeral);
        auto* group = new QGroupBox(QStringLiteral("Geral"), tsGeral);
        outer->addWidget(group);
        outer->addStretch();
        auto* form = new QFormLayout(group);
        cbxAtualizarXML =
            named(new QCheckBox(QStringLiteral("Atualizar XML"), group), "cbxAtualizarXML");
        cbxExibirErroSchema = named(new QCheckBox(QStringLiteral("Exibir Erro Schema"), group),
                                    "cbxExibirErroSchema");
        form->addRow(cbxAtualizarXML);
        form->addRow(cbxExibirErroSchema);
        edtFormatoAlerta = named(new QLineEdit(group), "edtFormatoAlerta");
        form->addRow(QStringLiteral("Formato Alerta"), edtFormatoAlerta);
        cbFormaEmissao = choiceBox(group, "cbFormaEmissao");
        cbModeloDF = choiceBox(group, "cbModeloDF");
        cbVersaoDF = choiceBox(group, "cbVersaoDF");
        form->addRow(QStringLiteral("Forma de Emissão"), cbFormaEmissao);
        form->addRow(QStringLiteral("Modelo Documento Fiscal"), cbModeloDF);
        form->addRow(QStringLiteral("Versão Documento Fiscal"), cbVersaoDF);
        ckSalvar =
            named(new QCheckBox(QStringLiteral("Salvar Arquivos de Envio e Resposta"), group),
                  "ckSalvar");
        form->addRow(ckSalvar);
        // Hidden outside the NF-e window but still filled and read, as with the check boxes of the
        // Arquivos tab.
        ckSalvar->setVisible(nfeWindow);
        cbxRetirarAcentos =
            named(new QCheckBox(QStringLiteral("Retirar Acentos dos XMLs enviados"), group),
                  "cbxRetirarAcentos");
        form->addRow(cbxRetirarAcentos);
        edtPathLogs = named(new QLineEdit, "edtPathLogs");
        sbtnPathSalvar = named(new QToolButton, "sbtnPathSalvar");
        form->addRow(QStringLiteral("Pasta dos Logs"),
                     withButton(group, edtPathLogs, sbtnPathSalvar));
        connect(sbtnPathSalvar, &QToolButton::clicked, this, [this] { PathClick(edtPathLogs); });
        edtPathSchemas = named(new QLineEdit, "edtPathSchemas");
        spPathSchemas = named(new QToolButton, "spPathSchemas");
        form->addRow(QStringLiteral("Diretórios com os arquivos XSD(Schemas)"),
                     withButton(group, edtPathSchemas, spPathSchemas));
        connect(spPathSchemas, &QToolButton::clicked, this, [this] { PathClick(edtPathSchemas); });
        edtIdToken = named(new QLineEdit(group), "edtIdToken");
        edtToken = named(new QLineEdit(group), "edtToken");
        edtToken->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral("IdToken/IdCSC (Somente para NFC-e)"), edtIdToken);
        form->addRow(QStringLiteral("Token/CSC (Somente para NFC-e)"), edtToken);
    }
    pages->addTab(tsGeral, QStringLiteral("Geral"));

    // The boxes are filled before the signals are connected below, so these first selections do
    // not count as choices of the operator and bring up no refusal.
    fillBox(cbSSLLib, kSSLLib);
    fillBox(cbCryptLib, kCryptLib);
    fillBox(cbHttpLib, kHttpLib);
    fillBox(cbXmlSignLib, kXmlSignLib);
    fillBox(cbSSLType, kSSLType);
    fillBox(cbFormaEmissao, kFormaEmissao);
    fillBox(cbModeloDF, kModeloDF);
    fillBox(cbVersaoDF, kVersaoDF);
    cbUF->addItems(kStates);
    cbUF->setCurrentText(QStringLiteral("SP"));
    using Box = IssuingSettings::LibraryBox;
    for (const auto& [box, kind] :
         {std::pair{cbSSLLib, Box::SSLLib}, std::pair{cbCryptLib, Box::CryptLib},
          std::pair{cbHttpLib, Box::HttpLib}, std::pair{cbXmlSignLib, Box::XmlSignLib}}) {
        // Remembers the entry to go back to if the first choice made in this box is refused.
        accepted_.insert(box, box->currentIndex());
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, box, kind](int index) { libraryChosen(box, kind, index); });
    }
}

// Answers a change in one of the four library boxes, whether made by the operator or by code. A
// refused entry is replaced by the last accepted one and the reason is shown; an accepted entry is
// recorded, and a preset in SSLLib is then carried to the other three boxes.
void IssuingSettingsTabs::libraryChosen(QComboBox* box, IssuingSettings::LibraryBox kind,
                                        int index) {
    // While fill() runs, the stored entry is taken without a check and without spreading a preset.
    // It still becomes the accepted one, so a later refusal returns to what the file held, even if
    // that is the blank selection -1.
    if (filling_) {
        accepted_.insert(box, index);
        return;
    }
    if (const QString refusal = IssuingSettings::libraryRefusal(kind, index); !refusal.isEmpty()) {
        {
            // Without the blocker, putting the old entry back would call this method again and,
            // for an SSLLib preset, overwrite libraries chosen one by one. For example, if 1 was
            // accepted and 2 is refused, the box returns to 1 and the other three stay as they
            // are. The inner block ends the silence before the message is shown.
            const QSignalBlocker quiet(box);
            box->setCurrentIndex(accepted_.value(box));
        }
        dialogs::error(refusal);
        return;
    }
    accepted_.insert(box, index);
    // A preset shows its three libraries at once, so that saving keeps them.
    int crypt = 0, http = 0, sign = 0;
    // A choice of libNone or libCustom sets no libraries, so the other three boxes keep their
    // entries.
    if (kind == IssuingSettings::LibraryBox::SSLLib &&
        IssuingSettings::presetLibraries(index, crypt, http, sign)) {
        // Each of these changes comes back into libraryChosen() under its own kind, where it is
        // checked and recorded in accepted_. It goes no deeper, because only the SSLLib box
        // spreads a preset.
        cbCryptLib->setCurrentIndex(crypt);
        cbHttpLib->setCurrentIndex(http);
        cbXmlSignLib->setCurrentIndex(sign);
    }
}

// Nothing is deleted by hand: the widgets and radio groups belong to their Qt parents, up to the
// tab widget.
IssuingSettingsTabs::~IssuingSettingsTabs() = default;

// Shows the settings in the widgets, replacing whatever was typed there. Values a widget cannot
// hold do not come back the same from read(): an index outside a list becomes -1, and the time-out
// is pulled into its range.
void IssuingSettingsTabs::fill(const IssuingSettings& s) {
    // Keeps the fields that have no widget, such as timeZone and unreadSecrets, for read() to pass
    // on.
    loaded_ = s;
    // What the file holds is shown as it is (its libraries were made usable
    // when it was read).
    filling_ = true;
    // With filling_ set, these four changes skip the refusal check, so opening the window cannot
    // bring up a message or put an earlier entry back. The flag must be cleared right after them,
    // or the operator's own choices would go unchecked too.
    setIndex(cbSSLLib, s.sslLib);
    setIndex(cbCryptLib, s.cryptLib);
    setIndex(cbHttpLib, s.httpLib);
    setIndex(cbXmlSignLib, s.xmlSignLib);
    filling_ = false;
    edtArquivoPFX->setText(s.arquivoPFX);
    edtSenha->setText(s.senhaPFX);
    edtNumSerie->setText(s.numSerie);
    cbxAtualizarXML->setChecked(s.atualizarXml);
    cbxExibirErroSchema->setChecked(s.exibirErroSchema);
    edtFormatoAlerta->setText(s.formatoAlerta);
    setIndex(cbFormaEmissao, s.formaEmissao);
    setIndex(cbModeloDF, s.modeloDF);
    setIndex(cbVersaoDF, s.versaoDF);
    edtIdToken->setText(s.idToken);
    edtToken->setText(s.token);
    ckSalvar->setChecked(s.salvar);
    cbxRetirarAcentos->setChecked(s.retirarAcentos);
    edtPathLogs->setText(s.pathSalvar);
    edtPathSchemas->setText(s.pathSchemas);
    // A state that is not in the list gives -1 and leaves the box blank, and read() then returns
    // an empty text for it.
    cbUF->setCurrentIndex(cbUF->findText(s.uf));
    rgTipoAmb->setItemIndex(s.ambiente);
    cbxVisualizar->setChecked(s.visualizar);
    cbxSalvarSOAP->setChecked(s.salvarSoap);
    // The spin box holds the value within kMinTimeOutMs and kMaxTimeOutMs: a stored 500 is shown,
    // and later read, as 1000, and 400000 as 300000.
    seTimeOut->setValue(s.timeOut);
    setIndex(cbSSLType, s.sslType);
    edtArquivoCA->setText(s.arquivoCA);
    cbxSalvarArqs->setChecked(s.salvarArqs);
    cbxPastaMensal->setChecked(s.pastaMensal);
    cbxAdicionaLiteral->setChecked(s.addLiteral);
    cbxEmissaoPathNFe->setChecked(s.emissaoPathNFe);
    cbxSalvaPathEvento->setChecked(s.salvarPathEvento);
    cbxSepararPorCNPJ->setChecked(s.separarPorCNPJ);
    cbxSepararPorModelo->setChecked(s.separarPorModelo);
    edtPathNFe->setText(s.pathNFe);
    edtPathCan->setText(s.pathCan);
    edtPathInu->setText(s.pathInu);
    edtPathCCe->setText(s.pathCCe);
    edtPathEvento->setText(s.pathEvento);
    const IssuingSettings::Emitente& e = s.emitente;
    edtEmitCNPJ->setText(e.cnpj);
    edtEmitIE->setText(e.ie);
    edtEmitRazao->setText(e.razao);
    edtEmitFantasia->setText(e.fantasia);
    edtEmitFone->setText(e.fone);
    edtEmitCEP->setText(e.cep);
    edtEmitLogradouro->setText(e.logradouro);
    edtEmitNumero->setText(e.numero);
    edtEmitComp->setText(e.complemento);
    edtEmitBairro->setText(e.bairro);
    edtEmitCodCidade->setText(e.codCidade);
    edtEmitCidade->setText(e.cidade);
    edtEmitUF->setText(e.uf);
    rbCRT->setItemIndex(s.crt);
}

// Builds a new settings value from what the widgets show now and changes neither the widgets nor
// the kept copy. Nothing is validated here, so blank choices come out as -1 or as empty text.
IssuingSettings IssuingSettingsTabs::read() const {
    // Starting from the copy made by fill() and not from a fresh value keeps the shop's clock,
    // which would otherwise fall back to its default.
    IssuingSettings s = loaded_;
    s.sslLib = cbSSLLib->currentIndex();
    s.cryptLib = cbCryptLib->currentIndex();
    s.httpLib = cbHttpLib->currentIndex();
    s.xmlSignLib = cbXmlSignLib->currentIndex();
    // The path loses spaces at its ends, but the password below is taken exactly as typed, since a
    // space there can be part of it.
    s.arquivoPFX = edtArquivoPFX->text().trimmed();
    s.senhaPFX = edtSenha->text();
    s.numSerie = edtNumSerie->text();
    s.atualizarXml = cbxAtualizarXML->isChecked();
    s.exibirErroSchema = cbxExibirErroSchema->isChecked();
    s.formatoAlerta = edtFormatoAlerta->text();
    s.formaEmissao = cbFormaEmissao->currentIndex();
    s.modeloDF = cbModeloDF->currentIndex();
    s.versaoDF = cbVersaoDF->currentIndex();
    s.idToken = edtIdToken->text();
    s.token = edtToken->text();
    s.salvar = ckSalvar->isChecked();
    s.retirarAcentos = cbxRetirarAcentos->isChecked();
    s.pathSalvar = edtPathLogs->text();
    s.pathSchemas = edtPathSchemas->text();
    s.uf = cbUF->currentText();
    s.ambiente = rgTipoAmb->itemIndex();
    s.visualizar = cbxVisualizar->isChecked();
    s.salvarSoap = cbxSalvarSOAP->isChecked();
    s.timeOut = seTimeOut->value();
    s.sslType = cbSSLType->currentIndex();
    s.arquivoCA = edtArquivoCA->text();
    s.salvarArqs = cbxSalvarArqs->isChecked();
    s.pastaMensal = cbxPastaMensal->isChecked();
    s.addLiteral = cbxAdicionaLiteral->isChecked();
    s.emissaoPathNFe = cbxEmissaoPathNFe->isChecked();
    s.salvarPathEvento = cbxSalvaPathEvento->isChecked();
    s.separarPorCNPJ = cbxSepararPorCNPJ->isChecked();
    s.separarPorModelo = cbxSepararPorModelo->isChecked();
    s.pathNFe = edtPathNFe->text();
    s.pathCan = edtPathCan->text();
    s.pathInu = edtPathInu->text();
    s.pathCCe = edtPathCCe->text();
    s.pathEvento = edtPathEvento->text();
    IssuingSettings::Emitente& e = s.emitente;
    e.cnpj = edtEmitCNPJ->text();
    e.ie = edtEmitIE->text();
    e.razao = edtEmitRazao->text();
    e.fantasia = edtEmitFantasia->text();
    e.fone = edtEmitFone->text();
    e.cep = edtEmitCEP->text();
    e.logradouro = edtEmitLogradouro->text();
    e.numero = edtEmitNumero->text();
    e.complemento = edtEmitComp->text();
    e.bairro = edtEmitBairro->text();
    e.codCidade = edtEmitCodCidade->text();
    e.cidade = edtEmitCidade->text();
    e.uf = edtEmitUF->text();
    s.crt = rbCRT->itemIndex();
    return s;
}

// Shows the libraries the component is really using, which may differ from what the boxes held.
// filling_ is not set here, so a box that changes goes through libraryChosen() with its check and
// its preset.
void IssuingSettingsTabs::RefreshSslCombos(const TQvNFe& nfe) {
    const TGeralConf& g = nfe.Configuracoes().Geral();
    // SSLLib comes first because a preset rewrites the other three boxes; the component's own
    // values for them, set next, then have the last word.
    cbSSLLib->setCurrentIndex(g.SSLLib());
    cbCryptLib->setCurrentIndex(g.SSLCryptLib());
    cbHttpLib->setCurrentIndex(g.SSLHttpLib());
    cbXmlSignLib->setCurrentIndex(g.SSLXmlSignLib());
    // The SSL type can be chosen only with the WinHttp or OpenSSL transport. The test looks at the
    // component and not at the box, so a new entry in cbHttpLib does not enable or disable it
    // until this method runs again.
    cbSSLType->setEnabled(g.SSLHttpLib() == httpWinHttp || g.SSLHttpLib() == httpOpenSSL);
}

// Serves the folder edits of both the Arquivos and Geral tabs. The dialog opens at the folder
// already in the edit, or at the program's data folder when the edit is empty.
void IssuingSettingsTabs::PathClick(QLineEdit* edit) {
    const QString start = edit->text().isEmpty() ? WithTrailingSlash(DataFolder()) : edit->text();
    const QString chosen = QFileDialog::getExistingDirectory(
        edit->window(), QStringLiteral("Selecione a pasta"), start);
    // A cancelled dialog returns an empty text, which must not wipe out the folder already there.
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

// Works like PathClick() but picks an existing file. Only the path is put in the edit: the
// certificate is not opened and the password is not tried here.
void IssuingSettingsTabs::ArquivoPFXClick() {
    const QString start =
        edtArquivoPFX->text().isEmpty() ? WithTrailingSlash(DataFolder()) : edtArquivoPFX->text();
    const QString chosen = QFileDialog::getOpenFileName(
        edtArquivoPFX->window(), QStringLiteral("Selecione o certificado A1"), start,
        QStringLiteral("Certificados PKCS#12 (*.pfx *.p12);;Todos os Arquivos (*)"));
    if (!chosen.isEmpty())
        edtArquivoPFX->setText(chosen);
}

void IssuingSettingsTabs::ArquivoCAClick() {
    const QString start =
        edtArquivoCA->text().isEmpty() ? WithTrailingSlash(DataFolder()) : edtArquivoCA->text();
    // Qt separates file filters with ";;", so the "|" in the text is replaced before the dialog
    // gets it, giving two filters: one for *.pem and *.crt, and one for every file.
    const QString chosen = QFileDialog::getOpenFileName(
        edtArquivoCA->window(), QStringLiteral("Selecione o arquivo de certificados"), start,
        QStringLiteral("Certificados PEM (*.pem *.crt)|Todos os Arquivos (*)")
            .replace(QLatin1Char('|'), QStringLiteral(";;")));
    // Cancelling keeps the current path, as in the other two dialogs.
    if (!chosen.isEmpty())
        edtArquivoCA->setText(chosen);
}

} // namespace qv::nfe
