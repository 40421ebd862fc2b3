#pragma once
#include "platform/ui/FormBase.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qv {

// The import of suppliers' NF-e files: the XML files of the program's data
// folder offered by name, the chosen one imported with its progress shown.
class TFrmImpXMLnfe : public FormBase {
    Q_OBJECT
public:
    explicit TFrmImpXMLnfe(QWidget* parent = nullptr);

    QComboBox* cbarquivo = nullptr;
    QPushButton* btbaixar = nullptr;
    QPushButton* btsair = nullptr;
    QLabel* Panel1 = nullptr;

public slots:
    void btbaixarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool shown_ = false;
};

} // namespace qv
