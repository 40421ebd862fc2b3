#pragma once
#include "platform/ui/FormBase.h"

class QComboBox;
class TEditAlinh;

namespace qv {

// The company parameters: interest, fine, maximum discount and the cash and
// bank accounts. F5 in any of its fields saves and says so; Esc leaves.
class TFrmParametros : public FormBase {
    Q_OBJECT
public:
    explicit TFrmParametros(QWidget* parent = nullptr);

    TEditAlinh* edjuros = nullptr;
    TEditAlinh* edmulta = nullptr;
    TEditAlinh* eddescmax = nullptr;
    QComboBox* cbcontacaixa = nullptr;
    QComboBox* cbcontabanco = nullptr;

public slots:
    void FormShow();
    void edjurosExit();
    void edmultaExit();
    void eddescmaxExit();
    void cbcontaExit(QComboBox* list);
    void gravar();

protected:
    bool formKeyPress(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

} // namespace qv
