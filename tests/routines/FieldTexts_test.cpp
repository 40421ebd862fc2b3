// Field texts read into values: a text that is no value says so in the
// platform's one wording.
#include "platform/core/ConversionError.h"
#include "routines/FieldTexts.h"

#include <functional>
#include <gtest/gtest.h>

using namespace qv;

// The lambdas discard what each reader returns, so different readers fit one table. The date row
// has the right form but names a day that does not exist, which must fail like any other bad text.
TEST(FieldTexts, TextThatIsNoValueRaisesTheConversionError) {
    const struct {
        std::function<void(const QString&)> read;
        const char* typed;
        const char* message;
    } cases[] = {
        {[](const QString& t) { fields::wholeOrThrow(t); }, "12a",
         "'12a' is not a valid integer value"},
        {[](const QString& t) { fields::plainNumberOrThrow(t); }, "dois",
         "'dois' is not a valid floating point value"},
        {[](const QString& t) { fields::dateOrThrow(t); }, "30/02/2024",
         "'30/02/2024' is not a valid date"},
    };
    for (const auto& c : cases) {
        try {
            c.read(QString::fromLatin1(c.typed));
            // ADD_FAILURE does not leave the test, so one reader that fails to throw does not hide
            // the remaining rows.
            ADD_FAILURE() << "read " << c.typed;
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
}
