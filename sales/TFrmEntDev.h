#pragma once
#include "platform/ui/FormBase.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qv {

class SaleReturn;

// "Entrada por Devolução": finds a closed sale, lists what it sold and takes
// items back into stock under one return document per sale found; the
// returned items can be taken out again and the return note printed. The
// work is done by SaleReturn.
class TFrmEntDev : public FormBase {
    Q_OBJECT
public:
    explicit TFrmEntDev(QWidget* parent = nullptr);
    ~TFrmEntDev() override;

    QLineEdit* eddocumento = nullptr;
    QLabel* lbdoc = nullptr;
    QLabel* lbdata = nullptr;
    QLabel* lbtotal = nullptr;
    QTableView* DBGrid2 = nullptr; // sold items
    QTableView* DBGrid1 = nullptr; // returned items
    QPushButton* btnota = nullptr;

public slots:
    void eddocumentoExit();
    void DBGrid2DblClick();
    void DBGrid1DblClick();
    void btnotaClick();
    void RefreshReturnTotal();

private:
    // Warns of returns an earlier version made of the product that name no
    // sale and may be the sale's; false when they could not be read.
    bool tellUnclaimedReturns(int produto);

    std::unique_ptr<SaleReturn> return_;
};

} // namespace qv
