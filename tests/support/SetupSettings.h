#pragma once
// The settings file (data/database.env) a test of the set-up writes into its
// copy of the checkout: the checkout's own file, then every key the set-up
// reads about this machine's part set to a plain server machine's value
// (this machine alone, no terminals), then the test's own keys. A test thus
// runs the same whether the checkout it runs from is set up as a server
// with terminals or as a terminal. Later lines win when the file is read.
#include <QString>
#include <initializer_list>
#include <utility>

namespace qv::test {

using SettingValues = std::initializer_list<std::pair<const char*, const char*>>;

inline QString SetupSettings(const QString& checkoutFile, SettingValues values) {
    QString text = checkoutFile;
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text += QStringLiteral("QV_DB_ROLE=server\nQV_DB_HOST=127.0.0.1\nQV_DB_LISTEN=\n"
                           "QV_DB_SERVER_NAME=\nQV_DB_TERMINALS=\nQV_DB_CA_FILE=\n");
    for (const auto& [key, value] : values)
        text += QStringLiteral("%1=%2\n").arg(QLatin1String(key), QString::fromUtf8(value));
    return text;
}

} // namespace qv::test
