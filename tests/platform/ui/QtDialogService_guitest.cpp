// The input box the program shows: Portuguese buttons and room for the
// whole caption.
#include "platform/ui/QtDialogService.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;

TEST(QtDialogService, InputBoxSpeaksPortugueseAndShowsTheWholeCaption) {
    const QString caption = QStringLiteral("Digite a Data da Venda");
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
    EXPECT_GT(width, QFontMetrics(QApplication::font()).horizontalAdvance(caption));
}
