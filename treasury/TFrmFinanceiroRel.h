#pragma once
#include "platform/ui/FormBase.h"

class QLineEdit;
class QPushButton;

namespace qv {

// The month's billing map: the receivable titles issued on each day, cash
// and term, with the running total.
class TFrmFinanceiroRel : public FormBase {
    Q_OBJECT
public:
    explicit TFrmFinanceiroRel(QWidget* parent = nullptr);
    ~TFrmFinanceiroRel() override;

    QLineEdit* edmes = nullptr;
    QLineEdit* edano = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

public slots:
    void bt1Click();
    void bt2Click();
};

} // namespace qv
