/*
 * Builds the supplier registry on the common registry frame: the settings and a SupplierRecords go
 * to the base class, and this class adds the record fields and moves values between them and
 * SupplierData. LoadRecordFields fills the fields from the current row, and typed() reads them
 * back for saveRecord and for the copy to clients. Focus guides the entry: leaving the type goes
 * to CNPJ or CPF, leaving either number checks it, and entering a field of the other person type
 * jumps to the name.
 */
#include "registries/TFrmCadfornecedores.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/WindowRegistry.h"
#include "registries/SupplierRecords.h"
#include "routines/DocumentNumbers.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qv {

QV_REGISTER_WINDOW(TFrmCadfornecedores);

namespace {

RegistryFrameSettings supplierSettings() {
    RegistryFrameSettings s;
    s.objectName = QStringLiteral("FrmCadfornecedores");
    s.caption = QStringLiteral("Cadastro de Fornecedores");
    // Columns and titles pair by position, so both lists must keep the same order and length.
    s.gridColumns = {QStringLiteral("codigo"), QStringLiteral("nome"), QStringLiteral("fone1"),
                     QStringLiteral("cnpj"),   QStringLiteral("cpf"),  QStringLiteral("email")};
    s.gridTitles = {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Telefone"),
                    QStringLiteral("CNPJ"),   QStringLiteral("CPF"),  QStringLiteral("E-mail")};
    s.selectMessage = QStringLiteral("Selecione um Fornecedor");
    s.guardMessage = QStringLiteral("Fornecedor com Movimentação");
    // Copies the text set above, so it has to come after selectMessage.
    s.changeMessage = s.selectMessage;
    s.listingWindow = QStringLiteral("TFrmRelFornecedor");
    s.picksOnDoubleClick = true;
    s.picksOnEnter = true;
    return s;
}

void plainMessage(const QString& text) {
    dialogs::message(text, QCoreApplication::applicationName());
}

} // namespace

TFrmCadfornecedores::TFrmCadfornecedores(QWidget* parent)
    : TFrmRegistryFrame(supplierSettings(), std::make_unique<SupplierRecords>(*dm), parent) {
    // The order and the first letters matter: LoadRecordFields selects index 0 for "F" and 1
    // otherwise, and typeLetter() takes the stored letter from the text.
    cbtipo = addCombo("cbtipo", QStringLiteral("Tipo"),
                      {QStringLiteral("FÍSICA"), QStringLiteral("JURÍDICA")}, false);
    mecgc = addMasked("mecgc", QStringLiteral("CNPJ(MF)"), QStringLiteral("99.999.999/9999-99;_"));
    edie = addEdit("edie", QStringLiteral("I.Estadual"), 15);
    edim = addEdit("edim", QStringLiteral("I.Municipal"), 15);
    edim->setEnabled(false);
    mecpf = addMasked("mecpf", QStringLiteral("CPF(MF)"), QStringLiteral("999.999.999-99;_"));
    edrg = addEdit("edrg", QStringLiteral("Registro Geral"), 15);
    // The mask turns letters into capitals and supplies the slash, which typed() removes: "SSP/MA"
    // is passed on as "SSPMA", and an untouched mask as an empty string.
    meorgao = addMasked("meorgao", QStringLiteral("Órgão Emissor"), QStringLiteral(">AAA/AA;_"));
    newRecordRow();
    EdCodigo = addEdit("EdCodigo", QStringLiteral("Código"));
    EdCodigo->setReadOnly(true);
    EdCodigo->setFocusPolicy(Qt::NoFocus); // never typed: the focus goes on to the name
    ednome = addEdit("ednome", QStringLiteral("Nome"), 70);
    edfantasia = addEdit("edfantasia", QStringLiteral("Fantasia"), 50);
    EdContato = addEdit("EdContato", QStringLiteral("Contato"), 30);
    EdEndereco = addEdit("EdEndereco", QStringLiteral("Endereço"), 70);
    EdBairro = addEdit("EdBairro", QStringLiteral("Bairro"), 30);
    EdCidade = addEdit("EdCidade", QStringLiteral("Cidade"), 30);
    cbestado = addCombo("cbestado", QStringLiteral("UF"),
                        {QStringLiteral("MA"), QStringLiteral("PI"), QStringLiteral("CE")}, true);
    // lineEdit() is null on a combo that is not editable, so this one must stay editable.
    cbestado->lineEdit()->setMaxLength(2);
    mecep = addMasked("mecep", QStringLiteral("CEP"), QStringLiteral("99.999.999;_"));
    // In a Qt mask `#` is optional while `9` asks for a digit, so eight or nine digits can follow
    // the area code.
    mefone1 = addMasked("mefone1", QStringLiteral("Telefones"), QStringLiteral("(99)#9999-9999;_"));
    mefone2 = addMasked("mefone2", QString(), QStringLiteral("(99)#9999-9999;_"));
    mefone3 = addMasked("mefone3", QString(), QStringLiteral("(99)#9999-9999;_"));
    Edemail = addEdit("Edemail", QStringLiteral("E-mail"), 40, true);
    edhome = addEdit("edhome", QStringLiteral("Home Page"), 40, true);
    Memo1 = addMemo("Memo1", QStringLiteral("Observação"));

    btCliente = new QPushButton(QStringLiteral("Cliente"));
    btCliente->setObjectName(QStringLiteral("btCliente"));
    btCliente->setToolTip(QStringLiteral("Cliente"));
    btCliente->setAutoDefault(false);
    addActionButton(btCliente);
    connect(btCliente, &QPushButton::clicked, this, &TFrmCadfornecedores::btclienteClick);

    onExit(cbtipo, [this] { cbtipoExit(); });
    onExit(mecgc, [this] { mecgcExit(); });
    onExit(mecpf, [this] { mecpfExit(); });
    // focusChanged reports for the whole application, so onFocusEnter has to sort out the widgets
    // of this window. Passing `this` as context ends the connection with the form.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { onFocusEnter(now); });
}

// The cast holds because the constructor gives the base a SupplierRecords; another type there
// would make it invalid.
SupplierRecords& TFrmCadfornecedores::suppliers() const {
    return static_cast<SupplierRecords&>(records());
}

// Entry begins with the type because it decides which document fields are used.
QWidget* TFrmCadfornecedores::firstRecordControl() const {
    return cbtipo;
}

QString TFrmCadfornecedores::shownCode() const {
    return EdCodigo->text();
}

void TFrmCadfornecedores::setShownCode(const QString& code) {
    EdCodigo->setText(code);
}

// "FÍSICA" gives "F" and "JURÍDICA" gives "J", the letters the focus rules compare with.
QString TFrmCadfornecedores::typeLetter() const {
    return cbtipo->currentText().left(1);
}

void TFrmCadfornecedores::LoadRecordFields() {
    const SupplierData d = SupplierRecords::fromCurrentRow(list());
    // A stored type other than "F", an empty one included, is shown as JURÍDICA.
    cbtipo->setCurrentIndex(d.tipo == QLatin1String("F") ? 0 : 1);
    mecgc->setText(d.cnpj);
    edie->setText(d.ie);
    edim->setText(d.im);
    mecpf->setText(d.cpf);
    edrg->setText(d.rg);
    meorgao->setText(d.orgaoemissor);
    // The code is read from the row itself; typed() does not include it, and saveRecord takes it
    // from this field.
    EdCodigo->setText(list().fieldByName(QStringLiteral("codigo")).asString());
    ednome->setText(d.nome);
    edfantasia->setText(d.fantasia);
    EdContato->setText(d.contato);
    EdEndereco->setText(d.endereco);
    EdBairro->setText(d.bairro);
    EdCidade->setText(d.cidade);
    // Set as text, not by index, so a state outside the three offered is shown too.
    cbestado->setEditText(d.estado);
    mecep->setText(d.cep);
    // A mask fills from the left: set unprepared, the ten digits 1234567890 would put the 3 in the
    // optional place and leave the last one blank.
    mefone1->setText(phoneForMask(d.fone1));
    mefone2->setText(phoneForMask(d.fone2));
    mefone3->setText(phoneForMask(d.fone3));
    Edemail->setText(d.email);
    edhome->setText(d.homepage);
    Memo1->setPlainText(d.obs);
}

SupplierData TFrmCadfornecedores::typed() const {
    SupplierData d;
    d.tipo = typeLetter();
    // Masked fields return their punctuation as well, so they are reduced to digits: a CEP shown
    // as "12.345.678" is passed on as "12345678".
    d.cnpj = DocumentDigits(mecgc->text());
    d.ie = edie->text();
    d.im = edim->text();
    d.cpf = DocumentDigits(mecpf->text());
    d.rg = edrg->text();
    d.orgaoemissor = meorgao->text().remove(QLatin1Char('/')).trimmed();
    d.nome = ednome->text();
    d.fantasia = edfantasia->text();
    d.contato = EdContato->text();
    d.endereco = EdEndereco->text();
    d.bairro = EdBairro->text();
    d.cidade = EdCidade->text();
    d.estado = cbestado->currentText();
    d.cep = DocumentDigits(mecep->text());
    d.fone1 = DocumentDigits(mefone1->text());
    d.fone2 = DocumentDigits(mefone2->text());
    d.fone3 = DocumentDigits(mefone3->text());
    d.email = Edemail->text();
    d.homepage = edhome->text();
    d.obs = Memo1->toPlainText();
    return d;
}

// Sends the focus to the document of the chosen type; anything but "J" goes to the CPF.
void TFrmCadfornecedores::cbtipoExit() {
    if (typeLetter() == QLatin1String("J"))
        mecgc->setFocus();
    else
        mecpf->setFocus();
}

void TFrmCadfornecedores::onFocusEnter(QWidget* now) {
    // `now` is null when the application loses the focus. The last test drops a report that is out
    // of date because another handler has already moved the focus.
    if (!now || now->window() != this || QApplication::focusWidget() != now)
        return;
    const QString type = typeLetter();
    // For "F" the CNPJ and state registration are skipped, for "J" the CPF, identity number and
    // issuer. The jump sets off another focus report, which ends there because the name is in
    // neither group.
    if ((type == QLatin1String("F") && (now == mecgc || now == edie)) ||
        (type == QLatin1String("J") && (now == mecpf || now == edrg || now == meorgao))) {
        ednome->setFocus();
        return;
    }
    if (now == edfantasia && edfantasia->text().isEmpty()) {
        // An empty trade name is proposed from the first 20 characters of the name, selected so
        // that typing replaces it.
        edfantasia->setText(ednome->text().left(20));
        edfantasia->selectAll();
    }
}

// Goes through the same tests, so it fills the field only while that field has the focus.
void TFrmCadfornecedores::edfantasiaEnter() {
    onFocusEnter(edfantasia);
}

// Checks a document number on leaving its field, in three steps: a wrong number returns to the
// field, a known one cancels a new entry, and a missing one needs confirmation. Outside editing it
// does nothing.
void TFrmCadfornecedores::documentExit(QLineEdit* field, bool cnpj) {
    if (!editing())
        return;
    const QString digits = DocumentDigits(field->text());
    if (!digits.isEmpty()) {
        const DocumentKind kind = CheckDocument(field->text());
        // The kind found must match the field, so a valid CPF is still refused in the CNPJ field.
        if (kind != (cnpj ? DocumentKind::Cnpj : DocumentKind::Cpf)) {
            dialogs::error(cnpj ? QStringLiteral("CNPJ inválido")
                                : QStringLiteral("C.P.F. inválido"));
            field->setFocus();
            return;
        }
        // The duplicate check belongs to a new row whose name is not typed yet.
        if (ednome->text().isEmpty() &&
            suppliers().listDuplicate(cnpj ? QStringLiteral("cnpj") : QStringLiteral("cpf"),
                                      digits)) {
            plainMessage(QStringLiteral("Fornecedor já cadastrado!"));
            btcancelarClick();
        }
        // A filled number is finished here; what follows deals with an empty field.
        return;
    }
    const QString personType = cnpj ? QStringLiteral("J") : QStringLiteral("F");
    // Only the document of the chosen type is asked for: leaving an empty CPF with type "J" raises
    // no question.
    if (typeLetter() != personType)
        return;
    // Any answer but yes cancels the whole edit, not just the exit from the field.
    if (!dialogs::confirm(QStringLiteral("Deseja prosseguir?"),
                          cnpj ? QStringLiteral("CNPJ não Informado")
                               : QStringLiteral("CPF não Informado"),
                          DialogResult::Yes))
        btcancelarClick();
}

void TFrmCadfornecedores::mecgcExit() {
    documentExit(mecgc, true);
}

void TFrmCadfornecedores::mecpfExit() {
    documentExit(mecpf, false);
}

// Passes no code for a new row and the shown code for an existing one, so EdCodigo must hold the
// code of the row being edited. A refused document gives a message, puts the focus on its field
// and returns false.
bool TFrmCadfornecedores::saveRecord() {
    const std::optional<int> code =
        inserting() ? std::nullopt : std::optional<int>(shownCode().toInt());
    switch (suppliers().save(code, typed())) {
    case SupplierRecords::SaveOutcome::Saved:
        return true;
    case SupplierRecords::SaveOutcome::InvalidCnpj:
        dialogs::error(QStringLiteral("CNPJ inválido"));
        mecgc->setFocus();
        return false;
    case SupplierRecords::SaveOutcome::InvalidCpf:
        dialogs::error(QStringLiteral("C.P.F. inválido"));
        mecpf->setFocus();
        return false;
    }
    // Reached only by an outcome without a case above, which then counts as not saved.
    return false;
}

// Built from the fields, not from the row, so they must still show the supplier being deleted.
QString TFrmCadfornecedores::deletionHistory() const {
    return filledText(mecgc) + QLatin1Char(' ') + ednome->text();
}

// Needs a shown record, hence the test for an empty code. The copy takes what the fields hold now,
// including edits not yet saved.
void TFrmCadfornecedores::btclienteClick() {
    if (shownCode().isEmpty())
        return;
    if (dialogs::message(QStringLiteral("Deseja Inserir o Fornecedor em Cliente?"),
                         QStringLiteral("Quorvin"), DialogIcon::Question, DialogButtons::YesNo,
                         DialogResult::Yes) != DialogResult::Yes)
        return;
    dialogs::attempt([&] {
        // An existing client is an ordinary outcome, not a failure, so it is reported here instead
        // of by the attempt.
        if (suppliers().copyToClients(typed()) == SupplierRecords::CopyOutcome::AlreadyClient)
            dialogs::inform(QStringLiteral("Cliente já Inserido"));
    });
}

} // namespace qv
