// The masked date field: blank text, half-typed text and dates.
#include "platform/ui/MaskedDateEdit.h"

#include <QTest>
#include <gtest/gtest.h>

using qv::MaskedDateEdit;

TEST(MaskedDateEdit, TextKeepsItsBlanks) {
    MaskedDateEdit e;
    // A plain QLineEdit leaves the blanks of its mask out of text(); here the ten places are kept.
    EXPECT_EQ(e.text(), QStringLiteral("  /  /    "));
    // Read by name through the meta-object, the property must give the same text as the method.
    EXPECT_EQ(e.property("text").toString(), QStringLiteral("  /  /    "));
    EXPECT_TRUE(e.isBlank());
    EXPECT_FALSE(e.date().isValid());

    e.setFocus();
    e.setCursorPosition(0);
    QTest::keyClicks(&e, QStringLiteral("12"));
    EXPECT_EQ(e.text(), QStringLiteral("12/  /    "));
    EXPECT_FALSE(e.date().isValid());
    QTest::keyClicks(&e, QStringLiteral("032024"));
    EXPECT_EQ(e.text(), QStringLiteral("12/03/2024"));
    EXPECT_EQ(e.date(), QDate(2024, 3, 12));

    // Fits the mask, but February has no 31st.
    e.setText(QStringLiteral("31/02/2024"));
    EXPECT_FALSE(e.date().isValid()) << "no such day";
    e.setDate(QDate(2024, 4, 2));
    EXPECT_EQ(e.text(), QStringLiteral("02/04/2024"));
    e.clear();
    EXPECT_TRUE(e.isBlank());
    // A null date empties the field.
    e.setDate(QDate());
    EXPECT_TRUE(e.isBlank());
}
