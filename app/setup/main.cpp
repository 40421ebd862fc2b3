// The set-up's step that writes the shop's identity from its settings file
// (data/shop.env) into the settings row of the program's database, with the
// program's own connection settings. Exit status 0 when written, 1 when the
// file is wrong (nothing changed), 2 when the database cannot be reached.
// The set-up names the server it has just set up, and the account it made
// there, in QV_DB_HOST, QV_DB_PORT, QV_DB_NAME, QV_DB_USER and
// QV_DB_PASSWORD: the settings file's, which a build made before the file
// changed, or the port set apart for one set-up, would not hold.
#include "app/ShopIdentity.h"
#include "data/Tdm.h"
#include "platform/db/DatabaseError.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Uso: %s data/shop.env\n", argv[0]);
        return 1;
    }
    try {
        qv::Tdm dm;
        qv::ConnectionSettings settings = dm.ZConnection1.settings();
        const auto take = [](const char* name, QString& value) {
            if (qEnvironmentVariableIsSet(name))
                value = qEnvironmentVariable(name);
        };
        take("QV_DB_HOST", settings.host);
        take("QV_DB_NAME", settings.database);
        take("QV_DB_USER", settings.user);
        take("QV_DB_PASSWORD", settings.password);
        if (qEnvironmentVariableIsSet("QV_DB_PORT"))
            settings.port = qEnvironmentVariableIntValue("QV_DB_PORT");
        dm.ZConnection1.setSettings(settings);
        const QString wrong =
            qv::ShopIdentitySetup::applyFile(dm.ZConnection1, QString::fromLocal8Bit(argv[1]));
        if (!wrong.isEmpty()) {
            std::fprintf(stderr, "Dados da loja não gravados: %s\n", wrong.toUtf8().constData());
            return 1;
        }
    } catch (const qv::DatabaseError& e) {
        std::fprintf(stderr, "Dados da loja não gravados: %s\n", e.message().toUtf8().constData());
        return 2;
    }
    return 0;
}
