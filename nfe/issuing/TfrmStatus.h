#pragma once
// The small frameless panel that tells what the invoice component is doing
// while it talks to the tax authority. One for the whole program, shared by
// both issuing windows.
#include <QDialog>

class QLabel;

namespace qv::nfe {

class TfrmStatus : public QDialog {
    Q_OBJECT
public:
    // The one window, made on first use; null before.
    static TfrmStatus* instance();
    static TfrmStatus& ensure();

    QLabel* lbl1 = nullptr;
    QLabel* lblStatus = nullptr;

private:
    TfrmStatus();
};

} // namespace qv::nfe
