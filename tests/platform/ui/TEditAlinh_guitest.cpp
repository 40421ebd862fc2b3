/*
 * Checks that the Alinhamento property of a line edit and Qt's own horizontal alignment stay in
 * step, whether it is set by method or by property name. A change must leave the text, length
 * limit and read-only state alone.
 */
#include "platform/ui/TEditAlinh.h"

#include <gtest/gtest.h>

namespace {

// Drops the vertical part, which QLineEdit also reports and which would spoil a plain comparison.
Qt::Alignment horizontal(const TEditAlinh& edit) {
    return edit.alignment() & Qt::AlignHorizontal_Mask;
}

TEST(TEditAlinh, StartsLeftAligned) {
    TEditAlinh edit;
    EXPECT_EQ(edit.Alinhamento(), TEditAlinh::taLeftJustify);
    EXPECT_EQ(horizontal(edit), Qt::AlignLeft);
}

TEST(TEditAlinh, ChangingAlignmentKeepsTextAndOtherProperties) {
    TEditAlinh edit;
    edit.setMaxLength(12);
    edit.setReadOnly(true);
    edit.setText(QStringLiteral("1.234,56"));

    // Left comes last, so that it is a real change and not the starting state.
    const struct {
        TEditAlinh::TAlignment value;
        Qt::Alignment expected;
    } cases[] = {
        {TEditAlinh::taRightJustify, Qt::AlignRight},
        {TEditAlinh::taCenter, Qt::AlignHCenter},
        {TEditAlinh::taLeftJustify, Qt::AlignLeft},
    };
    for (const auto& c : cases) {
        edit.setAlinhamento(c.value);
        EXPECT_EQ(edit.Alinhamento(), c.value);
        EXPECT_EQ(horizontal(edit), c.expected);
        EXPECT_EQ(edit.text(), QStringLiteral("1.234,56"));
        EXPECT_EQ(edit.maxLength(), 12);
        EXPECT_TRUE(edit.isReadOnly());
    }
}

TEST(TEditAlinh, AlinhamentoIsAPublishedProperty) {
    TEditAlinh edit;
    // setProperty returns true only for a declared property, and the text must name one of the
    // enum's values.
    ASSERT_TRUE(edit.setProperty("Alinhamento", QStringLiteral("taRightJustify")));
    EXPECT_EQ(edit.Alinhamento(), TEditAlinh::taRightJustify);
    EXPECT_EQ(horizontal(edit), Qt::AlignRight);
    EXPECT_EQ(edit.property("Alinhamento").value<TEditAlinh::TAlignment>(),
              TEditAlinh::taRightJustify);
    ASSERT_TRUE(edit.setProperty("Alinhamento", QVariant::fromValue(TEditAlinh::taCenter)));
    EXPECT_EQ(horizontal(edit), Qt::AlignHCenter);
}

} // namespace
