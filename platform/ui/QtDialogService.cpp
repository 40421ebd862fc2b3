#include "platform/ui/QtDialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>

namespace qv {
namespace {

// The width a dialog needs for the window manager to show its whole
// caption: title bars draw it in a bold face, usually larger than the
// dialog's own text, between the window's icon and its buttons.
int captionRoom(const QWidget& box, const QString& caption) {
    QFont title = box.font();
    title.setBold(true);
    return QFontMetrics(title).horizontalAdvance(caption) * 5 / 4 + 120;
}
QMessageBox::StandardButton toQt(DialogResult r) {
    switch (r) {
    case DialogResult::Ok:
        return QMessageBox::Ok;
    case DialogResult::Cancel:
        return QMessageBox::Cancel;
    case DialogResult::Yes:
        return QMessageBox::Yes;
    case DialogResult::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}
} // namespace

DialogResult QtDialogService::show(const DialogRequest& request) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.caption);
    box.setText(request.text);
    switch (request.icon) {
    case DialogIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case DialogIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case DialogIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case DialogIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case DialogIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    QMessageBox::StandardButtons buttons;
    switch (request.buttons) {
    case DialogButtons::Ok:
        buttons = QMessageBox::Ok;
        break;
    case DialogButtons::OkCancel:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case DialogButtons::YesNo:
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case DialogButtons::YesNoCancel:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    box.setStandardButtons(buttons);
    if (buttons.testFlag(toQt(request.defaultButton)))
        box.setDefaultButton(toQt(request.defaultButton));
    if (auto* yes = box.button(QMessageBox::Yes))
        yes->setText(QStringLiteral("&Sim"));
    if (auto* no = box.button(QMessageBox::No))
        no->setText(QStringLiteral("&Não"));
    if (auto* cancel = box.button(QMessageBox::Cancel))
        cancel->setText(QStringLiteral("Cancelar"));
    // The box sizes itself to its text when shown: a strut across its
    // layout keeps it wide enough for the whole caption.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(captionRoom(box, request.caption), 0, QSizePolicy::Fixed,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    switch (box.exec()) {
    case QMessageBox::Yes:
        return DialogResult::Yes;
    case QMessageBox::No:
        return DialogResult::No;
    case QMessageBox::Cancel:
        return DialogResult::Cancel;
    default:
        // Closing a box with Esc counts as the safe answer.
        return dialogs::safeAnswer(request.buttons);
    }
}

std::optional<QString> QtDialogService::input(const InputRequest& request) {
    QInputDialog box(QApplication::activeWindow());
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(request.caption);
    box.setLabelText(request.prompt);
    box.setTextEchoMode(request.password ? QLineEdit::Password : QLineEdit::Normal);
    box.setTextValue(request.defaultText);
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("Cancelar"));
    // Wide enough for the whole caption ("Digite a última NFCe"), which the
    // title bar would otherwise cut. The box's layout sets its size when
    // shown, over any minimum width: a strut across that layout holds.
    box.minimumSizeHint(); // makes the layout
    if (QLayout* layout = box.layout())
        layout->addItem(new QSpacerItem(captionRoom(box, request.caption), 0, QSizePolicy::Fixed,
                                        QSizePolicy::Minimum));
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

} // namespace qv
