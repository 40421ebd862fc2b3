#include "registries/TFrmCadFuncionarios.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/WindowRegistry.h"
#include "registries/EmployeeRecords.h"
#include "routines/AmountBounds.h"
#include "routines/DocumentNumbers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

namespace qv {

QV_REGISTER_WINDOW(TFrmCadFuncionarios);

namespace {

const QStringList& banks() {
    static const QStringList list = {
        QStringLiteral("001 - BANCO DO BRASIL S.A."),
        QStringLiteral("341 - BANCO ITAÚ S.A."),
        QStringLiteral("033 - BANCO SANTANDER (BRASIL) S.A."),
        QStringLiteral("356 - BANCO REAL S.A. (ANTIGO)"),
        QStringLiteral("652 - ITAÚ UNIBANCO HOLDING S.A."),
        QStringLiteral("237 - BANCO BRADESCO S.A."),
        QStringLiteral("745 - BANCO CITIBANK S.A."),
        QStringLiteral("399 - HSBC BANK BRASIL S.A."),
        QStringLiteral("104 - CAIXA ECONÔMICA FEDERAL"),
        QStringLiteral("389 - BANCO MERCANTIL DO BRASIL S.A."),
        QStringLiteral("453 - BANCO RURAL S.A."),
        QStringLiteral("422 - BANCO SAFRA S.A."),
        QStringLiteral("633 - BANCO RENDIMENTO S.A."),
        QStringLiteral("077 - BANCO INTER"),
    };
    return list;
}

const int kActiveColumn = 3;

// Inactive professionals are drawn in red.
class ActiveRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString active = index.siblingAtColumn(kActiveColumn).data().toString();
        const QColor colour = active == QLatin1String("N") ? QColor(Qt::red) : QColor(Qt::black);
        option->palette.setColor(QPalette::Text, colour);
        option->palette.setColor(QPalette::HighlightedText,
                                 active == QLatin1String("N") ? colour : QColor(Qt::white));
    }
};

RegistryFrameSettings employeeSettings() {
    RegistryFrameSettings s;
    s.objectName = QStringLiteral("FrmCadFuncionarios");
    s.caption = QStringLiteral("Cadastro de Funcionários");
    s.gridColumns = {QStringLiteral("codigo"), QStringLiteral("nome"),   QStringLiteral("apelido"),
                     QStringLiteral("ativo"),  QStringLiteral("funcao"), QStringLiteral("cpf"),
                     QStringLiteral("fone1"),  QStringLiteral("email")};
    s.gridTitles = {QStringLiteral("Código"),   QStringLiteral("Nome"),   QStringLiteral("Apelido"),
                    QStringLiteral("Ativo"),    QStringLiteral("Função"), QStringLiteral("C.P.F."),
                    QStringLiteral("Telefone"), QStringLiteral("E-mail")};
    s.selectMessage = QStringLiteral("Selecione um Funcionário");
    s.guardMessage = QStringLiteral("Funcionário com Movimentação");
    s.changeMessage = s.selectMessage;
    s.listingWindow = QStringLiteral("TFrmRelFornecedor");
    s.picksOnDoubleClick = true;
    return s;
}

QString hoursForMask(const QString& stored) {
    return stored.size() >= 5 ? stored.left(2) + stored.mid(3, 2) : QString();
}

QString typedHours(const QLineEdit* e) {
    const QString digits = DocumentDigits(e->text());
    return digits.size() == 4 ? digits.left(2) + QLatin1Char(':') + digits.right(2) : QString();
}

} // namespace

TFrmCadFuncionarios::TFrmCadFuncionarios(QWidget* parent)
    : TFrmRegistryFrame(employeeSettings(), std::make_unique<EmployeeRecords>(*dm), parent) {
    lbcodigo = new QLabel(QStringLiteral("00000000"));
    lbcodigo->setObjectName(QStringLiteral("lbcodigo"));
    addRecordControl(lbcodigo, QStringLiteral("Código"));
    ednome = addEdit("ednome", QStringLiteral("Nome"), 70);
    edmatricula = addEdit("edmatricula", QStringLiteral("Matrícula"), 15);
    mecpf = addMasked("mecpf", QStringLiteral("CPF(MF)"), QStringLiteral("999.999.999-99;_"));
    edrg = addEdit("edrg", QStringLiteral("RG"), 15);
    meorgao = addMasked("meorgao", QStringLiteral("Órgão Emissor"), QStringLiteral(">AAA/AA;_"));
    edapelido = addEdit("edapelido", QStringLiteral("Apelido"), 30);
    cbsexo = addCombo("cbsexo", QStringLiteral("Sexo"),
                      {QStringLiteral("MASCULINO"), QStringLiteral("FEMININO")}, false);
    cbsituacao = addCombo("cbsituacao", QStringLiteral("Nível"),
                          {QStringLiteral("AUTÔNOMO(A)"), QStringLiteral("ESTAGIÁRIO(A)"),
                           QStringLiteral("FUNCIONÁRIO(A)")},
                          false);
    medtadmissao =
        addMasked("medtadmissao", QStringLiteral("Admissão"), QStringLiteral("99/99/9999;_"));
    edfuncao = addEdit("edfuncao", QStringLiteral("Função"), 30);
    Edctps = addEdit("Edctps", QStringLiteral("CTPS / Série"), 15);
    Edcnh = addEdit("Edcnh", QStringLiteral("CNH"), 20);
    medtcnh = addMasked("medtcnh", QStringLiteral("Validade"), QStringLiteral("99/99/9999;_"));
    EdPsaude = addEdit("EdPsaude", QStringLiteral("Plano de Saúde"), 25);
    EdEndereco = addEdit("EdEndereco", QStringLiteral("Endereço"), 70);
    EdBairro = addEdit("EdBairro", QStringLiteral("Bairro"), 30);
    EdCidade = addEdit("EdCidade", QStringLiteral("Cidade"), 30);
    cbestado = addCombo("cbestado", QStringLiteral("UF"),
                        {QStringLiteral("MA"), QStringLiteral("PI"), QStringLiteral("CE")}, true);
    cbestado->lineEdit()->setMaxLength(2);
    mecep = addMasked("mecep", QStringLiteral("CEP"), QStringLiteral("99.999.999;_"));
    mefone1 = addMasked("mefone1", QStringLiteral("Telefones"), QStringLiteral("(99)#9999-9999;_"));
    mefone2 = addMasked("mefone2", QString(), QStringLiteral("(99)#9999-9999;_"));
    mefone3 = addMasked("mefone3", QString(), QStringLiteral("(99)#9999-9999;_"));
    medtnasc = addMasked("medtnasc", QStringLiteral("Nascimento"), QStringLiteral("99/99/9999;_"));
    Edemail = addEdit("Edemail", QStringLiteral("E-mail"), 40, true);
    edhome = addEdit("edhome", QStringLiteral("Home Page"), 40, true);
    Edfiliacao = addEdit("Edfiliacao", QStringLiteral("Filiação"), 100);
    Edfilhos = addEdit("Edfilhos", QStringLiteral("Filhos"), 5);
    Eddependentes = addEdit("Eddependentes", QStringLiteral("Dependentes"), 5);
    cbbanco = addCombo("cbbanco", QStringLiteral("Banco"), banks(), false);
    // Choosing a bank replaces a stored code the list does not offer.
    connect(cbbanco, &QComboBox::activated, this, [this] { storedBank_.clear(); });
    edagencia = addEdit("edagencia", QStringLiteral("Agencia"), 10);
    edconta = addEdit("edconta", QStringLiteral("Conta"), 10);
    chtipoc = new QCheckBox(QStringLiteral("C / C"));
    chtipoc->setObjectName(QStringLiteral("chtipoc"));
    addRecordControl(chtipoc, QString());
    edsalario = new TEditAlinh;
    edsalario->setObjectName(QStringLiteral("edsalario"));
    edsalario->setAlinhamento(TEditAlinh::taRightJustify);
    addRecordControl(edsalario, QStringLiteral("Salário R$"));
    mehoraent = addMasked("mehoraent", QStringLiteral("Hora Entrada"), QStringLiteral("99:99;_"));
    mehoralm = addMasked("mehoralm", QStringLiteral("Saída Almoço"), QStringLiteral("99:99;_"));
    mehoraalmv = addMasked("mehoraalmv", QStringLiteral("Volta Almoço"), QStringLiteral("99:99;_"));
    mehorasai = addMasked("mehorasai", QStringLiteral("Hora Saída"), QStringLiteral("99:99;_"));
    medtdemissao =
        addMasked("medtdemissao", QStringLiteral("Demissão"), QStringLiteral("99/99/9999;_"));
    edfolga = addEdit("edfolga", QStringLiteral("Folga"), 20);
    edinss = addEdit("edinss", QStringLiteral("INSS/PIS"), 15);
    Memo1 = addMemo("Memo1", QStringLiteral("Observação"));

    DBGrid1->setItemDelegate(new ActiveRowDelegate(DBGrid1));
    DBGrid1->setToolTip(QStringLiteral("Pressione: F2 para Inserir/Atualizar o CPF\n"
                                       "Pressione: F9 para Ativar ou Desativar o Profissional "
                                       "(Sim/Não)"));
    onExit(mecpf, [this] { mecpfExit(); });
    onExit(edsalario, [this] { edsalarioExit(); });
}

EmployeeRecords& TFrmCadFuncionarios::employees() const {
    return static_cast<EmployeeRecords&>(records());
}

QWidget* TFrmCadFuncionarios::firstRecordControl() const {
    return ednome;
}

QString TFrmCadFuncionarios::shownCode() const {
    const QString code = lbcodigo->text();
    return code == QLatin1String("00000000") ? QString() : code;
}

void TFrmCadFuncionarios::setShownCode(const QString& code) {
    lbcodigo->setText(code);
}

void TFrmCadFuncionarios::ClearRecordFields() {
    TFrmRegistryFrame::ClearRecordFields();
    storedBank_.clear();
}

void TFrmCadFuncionarios::LoadRecordFields() {
    const EmployeeData e = EmployeeRecords::fromCurrentRow(list());
    auto dateText = [](const QDate& d) {
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    };
    lbcodigo->setText(list().fieldByName(QStringLiteral("codigo")).asString());
    ednome->setText(e.nome);
    edmatricula->setText(e.matricula);
    mecpf->setText(e.cpf);
    edrg->setText(e.rg);
    meorgao->setText(e.orgaoemissor);
    edapelido->setText(e.apelido);
    cbsexo->setCurrentIndex(e.sexo == QLatin1String("M")   ? 0
                            : e.sexo == QLatin1String("F") ? 1
                                                           : -1);
    cbsituacao->setCurrentIndex(QStringLiteral("AEF").indexOf(e.situacao.left(1)) >= 0 &&
                                        !e.situacao.isEmpty()
                                    ? QStringLiteral("AEF").indexOf(e.situacao.left(1))
                                    : -1);
    medtadmissao->setText(dateText(e.DtAdmissao));
    edfuncao->setText(e.funcao);
    Edctps->setText(e.ctps);
    Edcnh->setText(e.cnh);
    medtcnh->setText(dateText(e.dtcnh));
    EdPsaude->setText(e.PlanoSaude);
    EdEndereco->setText(e.endereco);
    EdBairro->setText(e.bairro);
    EdCidade->setText(e.cidade);
    cbestado->setEditText(e.estado);
    mecep->setText(e.cep);
    mefone1->setText(phoneForMask(e.fone1));
    mefone2->setText(phoneForMask(e.fone2));
    mefone3->setText(phoneForMask(e.fone3));
    medtnasc->setText(dateText(e.dtnasc));
    Edemail->setText(e.email);
    edhome->setText(e.homepage);
    Edfiliacao->setText(e.filiacao);
    Edfilhos->setText(e.Nfilhos);
    Eddependentes->setText(e.NDependentes);
    int bank = -1;
    for (int i = 0; i < banks().size() && !e.banco.isEmpty(); ++i)
        if (banks().at(i).startsWith(e.banco))
            bank = i;
    cbbanco->setCurrentIndex(bank);
    storedBank_ = bank < 0 ? e.banco : QString();
    edagencia->setText(e.agencia);
    edconta->setText(e.conta);
    chtipoc->setChecked(e.tipoc == QLatin1String("S"));
    edsalario->setText(e.salario);
    mehoraent->setText(hoursForMask(e.horaent));
    mehoralm->setText(hoursForMask(e.horalm));
    mehoraalmv->setText(hoursForMask(e.horaalmv));
    mehorasai->setText(hoursForMask(e.horasai));
    medtdemissao->setText(dateText(e.DtDemissao));
    edfolga->setText(e.folga);
    edinss->setText(e.inss_pis);
    Memo1->setPlainText(e.obs);
}

void TFrmCadFuncionarios::edsalarioExit() {
    if (!edsalario->text().isEmpty())
        edsalario->setText(
            FormatMoney(ReadTypedMoney(QStringLiteral("Salário R$"), edsalario->text())));
}

void TFrmCadFuncionarios::mecpfExit() {
    if (!editing())
        return;
    if (!DocumentDigits(mecpf->text()).isEmpty()) {
        if (CheckDocument(mecpf->text()) != DocumentKind::Cpf) {
            dialogs::error(QStringLiteral("C.P.F. inválido"));
            mecpf->setFocus();
            return;
        }
        if (inserting() &&
            employees().listWhere(QStringLiteral("cpf"), DocumentDigits(mecpf->text()))) {
            dialogs::message(QStringLiteral("Fornecedor já cadastrado!"),
                             QCoreApplication::applicationName());
            btcancelarClick();
        }
        return;
    }
    if (!dialogs::confirm(QStringLiteral("Deseja prosseguir?"), QStringLiteral("CPF não Informado"),
                          DialogResult::Yes))
        btcancelarClick();
}

bool TFrmCadFuncionarios::saveRecord() {
    // Every typed date must be a date before anything is written.
    std::optional<QDate> dates[4];
    QLineEdit* dateEdits[4] = {medtnasc, medtcnh, medtadmissao, medtdemissao};
    for (int i = 0; i < 4; ++i) {
        const QString digits = DocumentDigits(dateEdits[i]->text());
        const QDate d = QDate::fromString(digits, QStringLiteral("ddMMyyyy"));
        if (!digits.isEmpty() && (digits.size() != 8 || !d.isValid())) {
            dialogs::error(QStringLiteral("Data Inválida!"));
            dateEdits[i]->setFocus();
            return false;
        }
        dates[i] = d;
    }
    EmployeeData e;
    e.nome = ednome->text();
    e.matricula = edmatricula->text();
    e.cpf = DocumentDigits(mecpf->text());
    e.rg = edrg->text();
    e.orgaoemissor = meorgao->text().remove(QLatin1Char('/')).trimmed();
    e.apelido = edapelido->text();
    e.sexo = cbsexo->currentText().left(1);
    e.situacao = cbsituacao->currentText().left(1);
    e.dtnasc = *dates[0];
    e.dtcnh = *dates[1];
    e.DtAdmissao = *dates[2];
    e.DtDemissao = *dates[3];
    e.funcao = edfuncao->text();
    e.ctps = Edctps->text();
    e.cnh = Edcnh->text();
    e.PlanoSaude = EdPsaude->text();
    e.endereco = EdEndereco->text();
    e.bairro = EdBairro->text();
    e.cidade = EdCidade->text();
    e.estado = cbestado->currentText();
    e.cep = DocumentDigits(mecep->text());
    e.fone1 = DocumentDigits(mefone1->text());
    e.fone2 = DocumentDigits(mefone2->text());
    e.fone3 = DocumentDigits(mefone3->text());
    e.email = Edemail->text();
    e.homepage = edhome->text();
    e.filiacao = Edfiliacao->text();
    e.Nfilhos = Edfilhos->text();
    e.NDependentes = Eddependentes->text();
    e.banco = cbbanco->currentIndex() >= 0 ? cbbanco->currentText().left(3) : storedBank_;
    e.agencia = edagencia->text();
    e.conta = edconta->text();
    e.tipoc = chtipoc->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    e.salario = edsalario->text();
    e.horaent = typedHours(mehoraent);
    e.horalm = typedHours(mehoralm);
    e.horaalmv = typedHours(mehoraalmv);
    e.horasai = typedHours(mehorasai);
    e.folga = edfolga->text();
    e.inss_pis = edinss->text();
    e.obs = Memo1->toPlainText();
    const std::optional<int> code =
        inserting() ? std::nullopt : std::optional<int>(shownCode().toInt());
    if (employees().save(code, e) == EmployeeRecords::SaveOutcome::InvalidCpf) {
        dialogs::error(QStringLiteral("C.P.F. inválido"));
        mecpf->setFocus();
        return false;
    }
    return true;
}

QString TFrmCadFuncionarios::deletionHistory() const {
    return filledText(mecpf) + QLatin1Char(' ') + ednome->text();
}

bool TFrmCadFuncionarios::formKeyPress(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_F2 || key == Qt::Key_F9) && QApplication::focusWidget() == DBGrid1) {
        dialogs::attempt([&] {
            if (!employees().isManager(session().accessUser()))
                return;
            if (!list().isActive() || list().isEmpty())
                return;
            const int code = list().fieldByName(QStringLiteral("codigo")).asInteger();
            if (key == Qt::Key_F9) {
                employees().toggleActive(code);
                return;
            }
            const auto typed = dialogs::inputBox(QStringLiteral("Digite o CPF do Profissional"),
                                                 QStringLiteral("Incluir CPF"));
            if (typed)
                employees().setCpf(code, list().fieldByName(QStringLiteral("nome")).asString(),
                                   *typed);
        });
        return true;
    }
    return TFrmRegistryFrame::formKeyPress(event);
}

} // namespace qv
