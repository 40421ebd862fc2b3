#pragma once
#include "platform/ui/FormBase.h"

class QLineEdit;
class QTableView;
class TEditAlinh;

namespace qv {

// "Sangria": records money taken out of the location's till and deletes a
// withdrawal of the day with a stated reason.
class TFrmSangria : public FormBase {
    Q_OBJECT
public:
    explicit TFrmSangria(QWidget* parent = nullptr);
    ~TFrmSangria() override;

    QLineEdit* medata = nullptr;
    QLineEdit* edhistorico = nullptr;
    TEditAlinh* edvalor = nullptr;
    QTableView* DBGrid1 = nullptr;

public slots:
    void FormShow();
    void edvalorExit();
    void DBGrid1DblClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool shown_ = false;
};

} // namespace qv
