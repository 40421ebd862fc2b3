#include "registries/TFrmCadClientesRes.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "registries/QuickClientRegistration.h"
#include "registries/TFrmRegistryFrame.h"
#include "routines/DocumentNumbers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmCadClientesRes);

namespace {
QLineEdit* edit(QWidget* parent, const char* name, const QString& mask = QString()) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (!mask.isEmpty())
        e->setInputMask(mask);
    return e;
}
// The typed date: null when the mask is empty, nothing when it is no date.
std::optional<QDate> typedDate(const QLineEdit* e) {
    const QString digits = DocumentDigits(e->text());
    if (digits.isEmpty())
        return QDate();
    const QDate d = QDate::fromString(digits, QStringLiteral("ddMMyyyy"));
    if (digits.size() != 8 || !d.isValid())
        return std::nullopt;
    return d;
}
} // namespace

TFrmCadClientesRes::TFrmCadClientesRes(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmCadClientesRes"));
    setWindowTitle(QStringLiteral("Cadastro de Cliente"));
    mecpf = edit(this, "mecpf", QStringLiteral("999.999.999-99;_"));
    EdContato = edit(this, "EdContato");
    EdContato->setMaxLength(30);
    EdContato->setValidator(new UpperCaseValidator(EdContato));
    medtnasc = edit(this, "medtnasc", QStringLiteral("99/99/9999;_"));
    Edemail = edit(this, "Edemail");
    Edemail->setMaxLength(40);
    mefone1 = edit(this, "mefone1", QStringLiteral("(99)#9999-9999;_"));
    btgravar = new QPushButton(QStringLiteral("Gravar"), this);
    btgravar->setObjectName(QStringLiteral("btgravar"));
    btgravar->setAutoDefault(false);
    connect(btgravar, &QPushButton::clicked, this, &TFrmCadClientesRes::btgravarClick);
    connect(Edemail, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int at = Edemail->cursorPosition();
        Edemail->setText(t.toLower());
        Edemail->setCursorPosition(at);
    });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("CPF"), mecpf);
    form->addRow(QStringLiteral("Nome Reduzido"), EdContato);
    form->addRow(QStringLiteral("Data Nasc"), medtnasc);
    form->addRow(QStringLiteral("E-mail"), Edemail);
    form->addRow(QStringLiteral("Telefone"), mefone1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(btgravar, 0, Qt::AlignRight);
    onExit(mecpf, [this] { mecpfExit(); });
}

bool TFrmCadClientesRes::formKeyPress(QKeyEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    if (event->key() == Qt::Key_Escape &&
        (focus == mecpf || focus == EdContato || focus == medtnasc || focus == Edemail ||
         focus == mefone1)) {
        reject();
        return true;
    }
    return FormBase::formKeyPress(event);
}

void TFrmCadClientesRes::mecpfExit() {
    const QString cpf = DocumentDigits(mecpf->text());
    if (cpf.isEmpty())
        return;
    if (CheckDocument(cpf) != DocumentKind::Cpf) {
        dialogs::error(QStringLiteral("CPF Inválido"));
        return;
    }
    dialogs::attempt([&] {
        const auto c = QuickClientRegistration(*dm).lookUp(cpf);
        EdContato->setText(c.contato);
        mefone1->setText(TFrmRegistryFrame::phoneForMask(c.fone1));
        medtnasc->setText(c.dtnasc.isValid() ? c.dtnasc.toString(QStringLiteral("dd/MM/yyyy"))
                                             : QString());
        Edemail->setText(c.email);
    });
}

void TFrmCadClientesRes::btgravarClick() {
    const std::optional<QDate> birth = typedDate(medtnasc);
    if (!birth) {
        dialogs::error(QStringLiteral("Data Inválida!"));
        medtnasc->setFocus();
        return;
    }
    QuickClientRegistration registration(*dm);
    QuickClientRegistration::Outcome outcome = QuickClientRegistration::Outcome::Missing;
    if (!dialogs::attempt([&] {
            outcome = registration.save(DocumentDigits(mecpf->text()), EdContato->text(),
                                        DocumentDigits(mefone1->text()), *birth, Edemail->text());
        }))
        return;
    switch (outcome) {
    case QuickClientRegistration::Outcome::Missing:
        refuseFirstBlank({mecpf, EdContato},
                         QStringLiteral("Preencha o CPF e o Nome Reduzido do Cliente"),
                         QCoreApplication::applicationName(), DialogIcon::None);
        return;
    case QuickClientRegistration::Outcome::InvalidCpf:
        dialogs::error(QStringLiteral("CPF Inválido"));
        mecpf->setFocus();
        return;
    case QuickClientRegistration::Outcome::Refused: {
        const QString field = registration.refusedField();
        refuse(field == QLatin1String("Telefone") ? mefone1
               : field == QLatin1String("E-mail") ? Edemail
                                                  : EdContato,
               registration.refusal());
        return;
    }
    case QuickClientRegistration::Outcome::Existing:
    case QuickClientRegistration::Outcome::Inserted:
        accept();
        return;
    }
}

} // namespace qv
