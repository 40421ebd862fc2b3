/*
 * Shows receivables, payables, their difference, the overdue bands and the available money as a
 * screen of read-out labels. The constructor builds the grids and make() files each value label in
 * labels_ under its name; FormShow, run at the first show, calls ManagementSummary::run once and
 * writes the results into the labels by the same names. Those names are the link between the two
 * steps, so the name arrays and the band keys have to agree in both.
 */
#include "treasury/TFrmResumoGerenciais.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/WindowRegistry.h"
#include "treasury/ManagementSummary.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmResumoGerenciais);

namespace {

// Read with fromUtf8 because of the accent in the third caption; the three name arrays below
// follow the same row order.
const char* const kRows[] = {"Vencidas", "Vencendo", "À Vencer", "TOTAL R$"};
// The label names of a block's rows: overdue, due today, to fall due, total.
const char* const kReceber[] = {"lbvencidasreceb", "lbvencendoreceb", "lbvencerreceb",
                                "lbtotalrec"};
const char* const kPagar[] = {"lbvencidaspagar", "lbvencendopagar", "lbvencerpagar",
                              "lbtotalpagar"};
const char* const kPosicao[] = {"lbvencidaspos", "lbvencendopos", "lbvencerpos", "lbtotalpos"};

} // namespace

// Creates a value label showing 0,00 until FormShow fills it. The name is also the key in labels_,
// so a repeated name would replace the earlier label there and leave it without updates.
QLabel* TFrmResumoGerenciais::make(const QString& name) {
    auto* l = new QLabel(QStringLiteral("0,00"), this);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(90);
    labels_.insert(name, l);
    return l;
}

TFrmResumoGerenciais::TFrmResumoGerenciais(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmResumoGerenciais"));
    setWindowTitle(QStringLiteral("Gerenciais - Resumo"));
    auto* top = new QHBoxLayout;
    // Builds one group box of four rows. With shares on, the first three rows also get a
    // percentage label named after the value label plus P, such as lbvencidasrecebP; the total row
    // has none.
    const auto block = [&](const QString& title, const char* const names[4], bool shares) {
        auto* box = new QGroupBox(title, this);
        auto* g = new QGridLayout(box);
        for (int i = 0; i < 4; ++i) {
            g->addWidget(new QLabel(QString::fromUtf8(kRows[i]), box), i, 0);
            g->addWidget(make(QString::fromLatin1(names[i])), i, 1);
            if (shares && i < 3) {
                g->addWidget(make(QString::fromLatin1(names[i]) + QLatin1Char('P')), i, 2);
                g->addWidget(new QLabel(QStringLiteral("(  %  )"), box), i, 3);
            }
        }
        top->addWidget(box);
    };
    block(QStringLiteral("Contas à Receber"), kReceber, true);
    block(QStringLiteral("Contas à Pagar"), kPagar, true);
    block(QStringLiteral("Posição"), kPosicao, false);

    auto* bottom = new QHBoxLayout;
    auto* bands = new QGroupBox(QStringLiteral("Faixas Atraso"), this);
    auto* bg = new QGridLayout(bands);
    bg->addWidget(new QLabel(QStringLiteral("Receber"), bands), 0, 1, Qt::AlignRight);
    bg->addWidget(new QLabel(QStringLiteral("Pagar"), bands), 0, 2, Qt::AlignRight);
    // Bands 0 to 10 are captioned by their key plus dias and the twelfth has a fixed caption, but
    // all twelve use the key in their label names: a key of 30 gives lb30rec and lb30pag.
    for (int b = 0; b < 12; ++b) {
        const QString key = ManagementSummary::bandKey(b);
        bg->addWidget(
            new QLabel(b < 11 ? key + QStringLiteral(" dias") : QStringLiteral("Maior 330 dias"),
                       bands),
            b + 1, 0);
        bg->addWidget(make(QStringLiteral("lb%1rec").arg(key)), b + 1, 1);
        bg->addWidget(make(QStringLiteral("lb%1pag").arg(key)), b + 1, 2);
    }
    bottom->addWidget(bands);
    auto* available = new QGroupBox(QStringLiteral("Disponível"), this);
    auto* ag = new QGridLayout(available);
    const char* const money[] = {"lbcaixa", "lbbancos", "lbdisponivel"};
    const char* const captions[] = {"Caixa", "Bancos", "TOTAL R$"};
    for (int i = 0; i < 3; ++i) {
        ag->addWidget(new QLabel(QString::fromUtf8(captions[i]), available), i, 0);
        ag->addWidget(make(QString::fromLatin1(money[i])), i, 1);
    }
    ag->setRowStretch(3, 1);
    bottom->addWidget(available, 0, Qt::AlignTop);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(bottom);
}

TFrmResumoGerenciais::~TFrmResumoGerenciais() = default;

void TFrmResumoGerenciais::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmResumoGerenciais::FormShow() {
    dialogs::attempt([&] {
        const ManagementSummary::Result r = ManagementSummary::run(dm->ZConnection1);
        // QHash::value returns a null pointer for an unknown name and the result is used directly,
        // so a name set here must have been registered through make().
        const auto set = [&](const QString& name, const QString& text) {
            labels_.value(name)->setText(text);
        };
        const auto fill = [&](const ManagementSummary::Block& b, const char* const names[4]) {
            // The order follows the name arrays: overdue, due today, to fall due. The total has
            // its own field and is written apart, to the fourth name.
            const double parts[] = {b.vencidas, b.vencendo, b.vencer};
            for (int i = 0; i < 3; ++i) {
                const QString name = QString::fromLatin1(names[i]);
                set(name, ManagementSummary::sumText(parts[i]));
                set(name + QLatin1Char('P'), ManagementSummary::shareText(b, parts[i]));
            }
            set(QString::fromLatin1(names[3]), FormatMoney(b.total));
        };
        fill(r.receber, kReceber);
        fill(r.pagar, kPagar);
        // Receivable minus payable for each row, so 500 to receive against 800 to pay gives -300;
        // a negative figure means more to pay than to receive.
        const double positions[] = {
            r.receber.vencidas - r.pagar.vencidas, r.receber.vencendo - r.pagar.vencendo,
            r.receber.vencer - r.pagar.vencer, r.receber.total - r.pagar.total};
        for (int i = 0; i < 4; ++i)
            set(QString::fromLatin1(kPosicao[i]), FormatMoney(positions[i]));
        for (int b = 0; b < 12; ++b) {
            const QString key = ManagementSummary::bandKey(b);
            set(QStringLiteral("lb%1rec").arg(key), FormatMoney(r.faixasReceber[b]));
            set(QStringLiteral("lb%1pag").arg(key), FormatMoney(r.faixasPagar[b]));
        }
        set(QStringLiteral("lbcaixa"), FormatMoney(r.caixa));
        set(QStringLiteral("lbbancos"), FormatMoney(r.bancos));
        set(QStringLiteral("lbdisponivel"), FormatMoney(r.disponivel()));
    });
}

} // namespace qv
