/*
 * Declares the group window, whose private flags carry the editing state between button clicks and
 * focus changes.
 */
#pragma once
#include "platform/ui/FormBase.h"

#include <memory>

class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace qv {

class GroupRecords;

// The product groups window: one grid of `dm.grupos` and one record panel.
class TFrmGrupo : public FormBase {
    Q_OBJECT
public:
    explicit TFrmGrupo(QWidget* parent = nullptr);
    ~TFrmGrupo() override;

    QWidget* P_dados = nullptr;
    QLineEdit* mecodigo = nullptr;
    QLineEdit* eddescricao = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPushButton* btnovo = nullptr;
    QPushButton* btgravar = nullptr;
    QPushButton* btalterar = nullptr;
    QPushButton* btexcluir = nullptr;
    QPushButton* btcancelar = nullptr;

    // Meaningful during an edit; after a save or a cancel it keeps its last value.
    bool inserting() const { return inserting_; }

public slots:
    void FormShow();
    void LoadGroupFields();
    void btnovoClick();
    void btalterarClick();
    void btgravarClick();
    void btexcluirClick();
    void btcancelarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The digits of mecodigo without mask characters.
    QString code() const;
    void setEditing(bool editing);
    void mecodigoEnter();
    void mecodigoExit();
    void eddescricaoEnter();

    // Owned by the window and created in its constructor.
    std::unique_ptr<GroupRecords> groups_;
    bool inserting_ = false;
    // Set by btnovoClick and cleared by btalterarClick, in step with inserting_.
    bool descriptionTest_ = false;
    // Set at the first show event, so that the list is loaded once.
    bool shown_ = false;
};

} // namespace qv
