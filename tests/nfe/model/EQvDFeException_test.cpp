/*
 * Checks that EQvDFeException keeps its message intact, as UTF-8 through what(), and can be caught
 * as qv::AppError.
 */
#include "nfe/model/EQvDFeException.h"

#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

TEST(EQvDFeException, CarriesTheMessageUnchanged) {
    const QString message = QStringLiteral("Não encontrei inicio do URI: aspas inicial");
    try {
        throw EQvDFeException(message);
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), message);
    }
    const EQvDFeException raw = EQvDFeException::CreateRaw(QStringLiteral(" a\nb "));
    // The outer spaces and the line break must survive in a raw message.
    EXPECT_EQ(raw.Message(), QStringLiteral(" a\nb "));
}

TEST(EQvDFeException, IsCaughtAsAProgramError) {
    const QString message = QStringLiteral("Não encontrei inicio do URI: aspas final");
    try {
        throw EQvDFeException(message);
    } catch (const qv::AppError& e) {
        EXPECT_EQ(e.message(), message);
        // Leaving here makes the failure below reachable only when another handler took the
        // exception.
        return;
    } catch (...) {
    }
    ADD_FAILURE() << "not caught as qv::AppError";
}

} // namespace
