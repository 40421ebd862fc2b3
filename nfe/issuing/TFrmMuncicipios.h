#pragma once
// The municipality lookup: the municipalities whose name holds the text
// typed, with their IBGE codes; a pick (Enter or double click on a row)
// writes the code back into the window that opened it.
#include "platform/ui/FormBase.h"

class QLabel;
class QLineEdit;
class QTableView;

namespace qv {
class GridBinder;
class Query;
} // namespace qv

namespace qv::nfe {

class TFrmMuncicipios : public FormBase {
    Q_OBJECT
public:
    explicit TFrmMuncicipios(QWidget* parent = nullptr);
    // The list of the data module's query `municipios` (null: the
    // program's data module).
    TFrmMuncicipios(Query* municipios, QWidget* parent);
    ~TFrmMuncicipios() override;

    QLabel* Label3 = nullptr;
    QLineEdit* edpesquisa = nullptr;
    QTableView* DBGrid1 = nullptr;

public slots:
    void edpesquisaExit();
    // Hands the current row to the opener's pick target; nothing when the
    // lookup was opened plainly or lists nothing.
    void DBGrid1Pick();

protected:
    bool formKeyPress(QKeyEvent* event) override;

private:
    void build();
    Query* query_;
    GridBinder* binder_ = nullptr;
};

} // namespace qv::nfe
