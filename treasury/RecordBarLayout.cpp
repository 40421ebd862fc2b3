/*
 * Builds the row of buttons shared by record windows and switches it between browsing and editing.
 * The window makes the bar first, then adds it to a layout, hands onMove the function that steps
 * its dataset, and calls setMode at each change of mode. The clicks of the other buttons are
 * connected by the window itself.
 */
#include "treasury/RecordBarLayout.h"
#include "platform/db/Query.h"

#include <QBoxLayout>
#include <QPushButton>

namespace qv {

QPushButton* RecordBarLayout::button(QWidget* parent, const char* name, const QString& caption,
                                     const QString& hint) {
    // The parent owns the button. Auto-default is off so that Enter in a dialog's field does not
    // press it.
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

RecordBarLayout RecordBarLayout::make(QWidget* bar) {
    RecordBarLayout r;
    r.btprimeiro =
        button(bar, "btprimeiro", QStringLiteral("|<"), QStringLiteral("Primeiro Registro"));
    r.btanterior =
        button(bar, "btanterior", QStringLiteral("<"), QStringLiteral("Registro Anterior"));
    r.btproximo = button(bar, "btproximo", QStringLiteral(">"), QStringLiteral("Próximo Registro"));
    r.btultimo = button(bar, "btultimo", QStringLiteral(">|"), QStringLiteral("Último Registro"));
    for (QPushButton* b : {r.btprimeiro, r.btanterior, r.btproximo, r.btultimo})
        b->setFixedWidth(36);
    r.btnovo = button(bar, "btnovo", QStringLiteral("Novo"));
    r.btalterar = button(bar, "btalterar", QStringLiteral("Alterar"));
    r.btgravar = button(bar, "btgravar", QStringLiteral("Gravar"));
    r.btexcluir = button(bar, "btexcluir", QStringLiteral("Excluir"));
    r.btrelatorio = button(bar, "btrelatorio", QStringLiteral("Relatório"));
    r.btcancelar = button(bar, "btcancelar", QStringLiteral("Sair"));
    return r;
}

void RecordBarLayout::addTo(QBoxLayout* layout, const QList<QWidget*>& extra) const {
    for (QPushButton* b : {btprimeiro, btanterior, btproximo, btultimo, btnovo, btalterar, btgravar,
                           btexcluir, btrelatorio})
        layout->addWidget(b);
    for (QWidget* w : extra)
        layout->addWidget(w);
    layout->addWidget(btcancelar);
}

void RecordBarLayout::onMove(QObject* context,
                             const std::function<void(void (Query::*)())>& move) const {
    const std::pair<QPushButton*, void (Query::*)()> steps[] = {{btprimeiro, &Query::first},
                                                                {btanterior, &Query::prior},
                                                                {btproximo, &Query::next},
                                                                {btultimo, &Query::last}};
    // Both the function and the step are copied into the lambda, so the caller's function may be a
    // temporary. The connection ends when the context object is destroyed.
    for (const auto& [b, step] : steps)
        QObject::connect(b, &QPushButton::clicked, context, [move, step = step] { move(step); });
}

void RecordBarLayout::setMode(bool editing, QWidget* recordPanel,
                              const QList<QWidget*>& browsing) const {
    // The leave button is not in this list: it works in both modes, and only its caption tells
    // whether it cancels the edit or closes the window.
    QList<QWidget*> off{btprimeiro, btanterior, btproximo, btultimo,
                        btnovo,     btalterar,  btexcluir, btrelatorio};
    off << browsing;
    for (QWidget* w : off)
        w->setEnabled(!editing);
    btgravar->setEnabled(editing);
    recordPanel->setEnabled(editing);
    btcancelar->setText(editing ? QStringLiteral("Cancelar") : QStringLiteral("Sair"));
}

} // namespace qv
