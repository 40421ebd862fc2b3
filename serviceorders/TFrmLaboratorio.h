#pragma once
#include "platform/db/Query.h"
#include "platform/ui/FormBase.h"

class QAction;
class QComboBox;
class QMenu;
class QTableView;

namespace qv {

// The optics work orders at the laboratory: the responsible technician
// finishes them; one already paid goes straight to paid.
class TFrmLaboratorio : public FormBase {
    Q_OBJECT
public:
    explicit TFrmLaboratorio(QWidget* parent = nullptr);

    QComboBox* cbtecnico = nullptr;
    QTableView* DBGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* AtualizarListadeClientes1 = nullptr;
    QAction* AtendimentoFinalizado1 = nullptr;

    Query& list() { return list_; }

    // What both finishing windows share: the technician list filled with
    // every user's name, the list of started orders of a type, and the
    // finishing of the highlighted order after the question `caption`.
    // True when the order was finished.
    static void fillTechnicians(QComboBox* technicians);
    static void openStarted(Query& list, QChar tipo);
    static bool finishHighlighted(QComboBox* technician, Query& list, const QString& caption);

public slots:
    void FormShow();
    void AtualizarClick();
    void FinalizadoClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Query list_;
    bool shown_ = false;
};

} // namespace qv
