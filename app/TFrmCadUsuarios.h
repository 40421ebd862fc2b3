#pragma once
#include "platform/ui/FormBase.h"

#include <QHash>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qv {

// The users registry: login name, password and one access level per area,
// edited on the shared dataset `dm.usuarios`.
class TFrmCadUsuarios : public FormBase {
    Q_OBJECT
public:
    explicit TFrmCadUsuarios(QWidget* parent = nullptr);

    QGroupBox* gbnome = nullptr;
    QGroupBox* gbsenha = nullptr;
    QGroupBox* gbcadastros = nullptr;
    QGroupBox* gbfinanceiro = nullptr;
    QGroupBox* gbrelatorios = nullptr;
    QLineEdit* ednome = nullptr;
    QLineEdit* edsenha = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPushButton* btprimeiro = nullptr;
    QPushButton* btanterior = nullptr;
    QPushButton* btproximo = nullptr;
    QPushButton* btultimo = nullptr;
    QPushButton* btnovo = nullptr;
    QPushButton* btgravar = nullptr;
    QPushButton* btalterar = nullptr;
    QPushButton* btexcluir = nullptr;
    QPushButton* btcancelar = nullptr;

    // The level field of a `usuarios` column ("ed" + column).
    QLineEdit* levelEdit(const QString& column) const { return levels_.value(column); }
    // The legend label of a level ('0' to '6').
    QLabel* legendLabel(int level) const { return legend_.value(level); }
    bool inserting() const { return inserting_; }

public slots:
    void FormShow();
    void btnovoClick();
    void btalterarClick();
    void btgravarClick();
    void btexcluirClick();
    void btcancelarClick();
    void edsenhaExit();
    void levelExit(const QString& column);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void setEditing(bool editing, bool nameAndPassword);
    void loadRow();
    void onFocusChanged(QWidget* old, QWidget* now);
    void writeName();

    QHash<QString, QLineEdit*> levels_;
    QList<QLabel*> legend_;
    bool inserting_ = false;
    bool passwordTyped_ = false; // a password was typed since the row was shown
    bool shown_ = false;
};

} // namespace qv
