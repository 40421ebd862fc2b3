#pragma once
#include <QList>
#include <QString>
#include <functional>

class QBoxLayout;
class QObject;
class QPushButton;
class QWidget;

namespace qv {

class Query;

// The button bar of the treasury's record windows: the four navigation
// buttons, "Novo", "Alterar", "Gravar", "Excluir", "Relatório" and
// "Sair"/"Cancelar", each named after its component, and the two modes the
// bar switches between.
struct RecordBarLayout {
    QPushButton* btprimeiro = nullptr;
    QPushButton* btanterior = nullptr;
    QPushButton* btproximo = nullptr;
    QPushButton* btultimo = nullptr;
    QPushButton* btnovo = nullptr;
    QPushButton* btalterar = nullptr;
    QPushButton* btgravar = nullptr;
    QPushButton* btexcluir = nullptr;
    QPushButton* btrelatorio = nullptr;
    QPushButton* btcancelar = nullptr;

    // Makes the buttons as children of `bar`.
    static RecordBarLayout make(QWidget* bar);
    // A button of the bar's kind: no default button, a hint.
    static QPushButton* button(QWidget* parent, const char* name, const QString& caption,
                               const QString& hint = QString());

    // Lays the buttons out in bar order, `extra` before "Sair".
    void addTo(QBoxLayout* layout, const QList<QWidget*>& extra = {}) const;
    // The navigation buttons run `move` with the dataset's step.
    void onMove(QObject* context, const std::function<void(void (Query::*)())>& move) const;
    // Editing (after Novo or Alterar): the record panel and "Gravar" on,
    // the navigation, the other actions and `browsing` off, "Cancelar";
    // browsing the reverse, "Sair".
    void setMode(bool editing, QWidget* recordPanel, const QList<QWidget*>& browsing = {}) const;
};

} // namespace qv
