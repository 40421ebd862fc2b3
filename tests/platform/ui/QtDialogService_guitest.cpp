// The boxes the program shows: Portuguese buttons and room for the whole
// caption.
#include "platform/ui/QtDialogService.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;

namespace {
// A title bar's caption: bold, as window managers draw it.
int boldWidth(const QString& caption) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(caption);
}
} // namespace

// The box's own layout sizes it when shown: the NFC-e number's box
// ("Digite a última NFCe") came out 200 pixels wide and its caption cut.
TEST(QtDialogService, InputBoxSpeaksPortugueseAndShowsTheWholeCaption) {
    const QString caption = QStringLiteral("Digite a última NFCe");
    QStringList buttons;
    int width = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QPushButton* b : box->findChildren<QPushButton*>())
            buttons << b->text().remove(QLatin1Char('&'));
        width = box->width();
        box->setTextValue(QStringLiteral("05/03/2025"));
        box->accept();
    });
    QtDialogService service;
    const std::optional<QString> typed =
        service.input({caption, QStringLiteral("Data da Venda"), QStringLiteral("01/01/2025")});
    ASSERT_TRUE(typed);
    EXPECT_EQ(*typed, QStringLiteral("05/03/2025"));
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Cancelar"), QStringLiteral("OK")}));
    EXPECT_GE(width, boldWidth(caption) + 100);
}

// A short message under the program's long title: the box is as wide as the
// title bar needs to show the title whole, with the window's buttons beside.
TEST(QtDialogService, MessageBoxShowsTheWholeCaption) {
    const QString title = QStringLiteral("Quorvin Otica - Sistema Integrado de Gestão");
    for (const QString& caption : {title, QStringLiteral("Atenção")}) {
        int width = 0;
        QStringList buttons;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            width = box->width();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text().remove(QLatin1Char('&'));
            box->button(QMessageBox::No)->click();
        });
        QtDialogService service;
        EXPECT_EQ(service.show({QStringLiteral("Sair?"), caption, DialogIcon::Question,
                                DialogButtons::YesNo, DialogResult::No}),
                  DialogResult::No);
        EXPECT_GE(width, boldWidth(caption) + 100) << caption.toStdString();
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("Não"), QStringLiteral("Sim")}));
    }
}
