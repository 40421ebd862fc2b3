#pragma once
#include "platform/db/Query.h"
#include "platform/ui/FormBase.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

// "Cadastrais - Clientes": the analytic list, address labels, record cards
// or the synthetic list of the clients, filtered by person type, city,
// district, salesperson and birth month.
class TFrmRelCliente : public FormBase {
    Q_OBJECT
public:
    explicit TFrmRelCliente(QWidget* parent = nullptr);
    ~TFrmRelCliente() override;

    QRadioButton* rbanalitico = nullptr;
    QRadioButton* rbsintetico = nullptr;
    QCheckBox* ckEtiquetas = nullptr;
    QCheckBox* ckFicha = nullptr;
    QRadioButton* rbfisica = nullptr;
    QRadioButton* rbjuridica = nullptr;
    QRadioButton* rbgeral = nullptr;
    QComboBox* cbcidade = nullptr;
    QComboBox* CBBAIRRO = nullptr;
    QComboBox* cbvendedor = nullptr;
    QLineEdit* edmes = nullptr;
    QCheckBox* ckGeral = nullptr;
    QCheckBox* ckBairro = nullptr;
    QCheckBox* ckCidade = nullptr;
    QRadioButton* rb1 = nullptr; // "&Tela"
    QRadioButton* rb2 = nullptr; // "&Imprimir"
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

    // The rows printed.
    Query clientes;

public slots:
    void FormShow();
    void cbvendedorExit();
    void bt1Click();

private:
    std::optional<int> salesperson_;
};

// "Aniversariantes do Mês": the clients born in the month typed.
class TFrmAnivMes : public FormBase {
    Q_OBJECT
public:
    explicit TFrmAnivMes(QWidget* parent = nullptr);
    ~TFrmAnivMes() override;

    QLineEdit* edmes = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;
    Query clientes;

public slots:
    void bt1Click();
};

} // namespace qv
