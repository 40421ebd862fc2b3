#pragma once
#include <QMainWindow>

namespace qv {

// The main window: the shop's menu, toolbar and status bar.
class TFrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmPrincipal(QWidget* parent = nullptr);
};

} // namespace qv
