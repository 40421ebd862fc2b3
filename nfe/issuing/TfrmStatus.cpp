/*
 * Keeps a single status panel for the whole program behind two accessors: ensure makes it when
 * there is none, and instance only looks. Both go through one guarded pointer, which turns null by
 * itself when the window is destroyed. The callers write their text straight into the labels.
 */
#include "nfe/issuing/TfrmStatus.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace qv::nfe {

namespace {
// A QPointer, so a destroyed window reads as null and not as a dangling address; ensure would then
// make a new one.
QPointer<TfrmStatus>& theWindow() {
    static QPointer<TfrmStatus> window;
    return window;
}
} // namespace

// It has no parent, so closing an issuing window does not destroy it.
TfrmStatus::TfrmStatus() : QDialog(nullptr, Qt::FramelessWindowHint | Qt::Tool) {
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("Status"));
    setFixedSize(481, 45);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    // The #Panel1 selector keeps the border and the white background off the labels inside, and it
    // works only with the object name set above.
    panel->setStyleSheet(QStringLiteral("#Panel1 { border: 2px solid black; background: white; }"));
    outer->addWidget(panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    lbl1 = new QLabel(QStringLiteral("Status do componente"), panel);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setFixedHeight(17);
    lbl1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbl1->setStyleSheet(
        QStringLiteral("color: white; background: silver; font-family: Tahoma; font-size: 13px;"));
    layout->addWidget(lbl1);
    lblStatus = new QLabel(panel);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblStatus->setStyleSheet(QStringLiteral("color: grey;"));
    layout->addWidget(lblStatus, 1);
}

TfrmStatus* TfrmStatus::instance() {
    return theWindow().data();
}

// Needs the QApplication to exist already, both for the widget and for the connection to qApp.
TfrmStatus& TfrmStatus::ensure() {
    if (!theWindow()) {
        theWindow() = new TfrmStatus();
        // Lives until the program ends.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, theWindow().data(),
                         &QObject::deleteLater);
    }
    return *theWindow();
}

} // namespace qv::nfe
