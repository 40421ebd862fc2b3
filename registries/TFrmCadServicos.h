#pragma once
#include "platform/ui/FormBase.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace qv {

class ServiceRecords;

// The services registry: a list of services, a panel that adds one, and
// the grid's menu that changes a price or a name.
class TFrmCadServicos : public FormBase {
    Q_OBJECT
public:
    explicit TFrmCadServicos(QWidget* parent = nullptr);
    ~TFrmCadServicos() override;

    QLineEdit* edpesquisa = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPushButton* btnovo = nullptr;
    QPushButton* btgravar = nullptr;
    QPushButton* btcancelar = nullptr;
    QWidget* p_dados = nullptr;
    QLineEdit* ednome = nullptr;
    QLineEdit* edund = nullptr;
    QLineEdit* edvenda = nullptr;
    QLineEdit* edvlroticas = nullptr;
    QLineEdit* mehora = nullptr;

    ServiceRecords& services() const { return *services_; }

public slots:
    void btnovoClick();
    void btgravarClick();
    void DBGrid1DblClick();
    void DBGrid1KeyEnter();
    void AlterarValorLoja();
    void AlterarValorOtica();
    void AlterarNome();

protected:
    bool formKeyPress(QKeyEvent* event) override;
    // The grid opens on the services, whatever another window left in the
    // shared product list.
    void showEvent(QShowEvent* event) override;

private:
    void priceExit(QLineEdit* edit, const QString& field);
    int currentCode() const;
    // Asks a price and sets it (a ServiceRecords::Price).
    void askPrice(const QString& caption, int price);

    std::unique_ptr<ServiceRecords> services_;
    bool shown_ = false;
};

} // namespace qv
