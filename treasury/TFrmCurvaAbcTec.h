#pragma once
#include "platform/ui/FormBase.h"

class QPushButton;
class QRadioButton;

namespace qv {

class MaskedDateEdit;

// The items of the paid orders in a period per technician, analytic or
// synthetic, on the 80 mm roll.
class TFrmCurvaAbcTec : public FormBase {
    Q_OBJECT
public:
    explicit TFrmCurvaAbcTec(QWidget* parent = nullptr);
    ~TFrmCurvaAbcTec() override;

    MaskedDateEdit* medatainicial = nullptr;
    MaskedDateEdit* medatafinal = nullptr;
    QRadioButton* rbAnalitico = nullptr;
    QRadioButton* rbSintetico = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

public slots:
    void bt1Click();
    void bt2Click();
};

} // namespace qv
