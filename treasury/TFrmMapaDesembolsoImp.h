#pragma once
#include "platform/ui/FormBase.h"

class QPushButton;

namespace qv {

// The open receivables and payables by due-date band.
class TFrmMapaDesembolsoImp : public FormBase {
    Q_OBJECT
public:
    explicit TFrmMapaDesembolsoImp(QWidget* parent = nullptr);
    ~TFrmMapaDesembolsoImp() override;

    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

public slots:
    void bt1Click();
    void bt2Click();
};

} // namespace qv
