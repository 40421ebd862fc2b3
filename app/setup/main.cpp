// The set-up's step that writes the shop's identity from its settings file
// (data/shop.env) into the settings row of the program's database, with the
// program's own connection settings. Exit status 0 when written, 1 when the
// file is wrong (nothing changed), 2 when the database cannot be reached.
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
