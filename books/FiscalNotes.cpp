#include "books/FiscalNotes.h"
#include "books/TitleColumns.h"

namespace qv {
namespace {

using Column = TitleColumn<FiscalNote>;

const Column kColumns[] = {
    {"documento", &FiscalNote::documento},
    {"favorecido", &FiscalNote::favorecido},
    {"tipo", &FiscalNote::tipo},
    {"emissao", &FiscalNote::emissao},
    {"recepcao", &FiscalNote::recepcao},
    {"serie", &FiscalNote::serie},
    {"cfop", &FiscalNote::cfop},
    {"vlrcontabil", &FiscalNote::vlrcontabil},
    {"basecalculo", &FiscalNote::basecalculo},
    {"icmsp", &FiscalNote::icmsp},
    {"vlricms", &FiscalNote::vlricms},
    {"vlripi", &FiscalNote::vlripi},
    {"vlrisentas", &FiscalNote::vlrisentas},
    {"vlroutras", &FiscalNote::vlroutras},
    {"basesubst", &FiscalNote::basesubst},
    {"icmssubst", &FiscalNote::icmssubst},
    {"vlrfrete", &FiscalNote::vlrfrete},
    {"chaveNfe", &FiscalNote::chaveNfe},
    {"reciboNfe", &FiscalNote::reciboNfe},
    {"protocoloNfe", &FiscalNote::protocoloNfe},
};

const QString kWhereKey = QStringLiteral(" WHERE documento = ? AND tipo = ? AND favorecido = ?");

QVariantList keyValues(const FiscalNoteKey& key) {
    return {key.documento, key.tipo, key.favorecido};
}

} // namespace

void FiscalNotes::insert(Connection& connection, const FiscalNote& note) {
    insertRows(connection, QStringLiteral("INSERT INTO nf"), kColumns, std::vector{note});
}

bool FiscalNotes::exists(Connection& connection, const FiscalNoteKey& key) {
    return connection
        .scalar(QStringLiteral("SELECT 1 FROM nf") + kWhereKey + QStringLiteral(" LIMIT 1"),
                keyValues(key))
        .isValid();
}

void FiscalNotes::change(Connection& connection, const FiscalNoteKey& loaded, const FiscalNote& v) {
    QVariantList values{v.emissao,     v.recepcao,  v.serie,     v.cfop,       v.vlrcontabil,
                        v.basecalculo, v.icmsp,     v.vlricms,   v.vlripi,     v.vlrisentas,
                        v.vlroutras,   v.basesubst, v.icmssubst, v.favorecido, v.vlrfrete};
    values += keyValues(loaded);
    connection.run(QStringLiteral("UPDATE nf SET emissao = ?, recepcao = ?, serie = ?, cfop = ?, "
                                  "vlrcontabil = ?, basecalculo = ?, icmsp = ?, vlricms = ?, "
                                  "vlripi = ?, vlrisentas = ?, vlroutras = ?, basesubst = ?, "
                                  "icmssubst = ?, favorecido = ?, vlrfrete = ?") +
                       kWhereKey,
                   values);
}

void FiscalNotes::cancel(Connection& connection, const FiscalNoteKey& key, const QString& motivo,
                         const QString& obs) {
    connection.run(QStringLiteral("UPDATE nf SET motivo = ?, obs = ?, cancelada = 'S'") + kWhereKey,
                   QVariantList{motivo, obs} + keyValues(key));
}

void FiscalNotes::reactivate(Connection& connection, const FiscalNoteKey& key) {
    connection.run(QStringLiteral("UPDATE nf SET cancelada = 'N'") + kWhereKey, keyValues(key));
}

void FiscalNotes::remove(Connection& connection, const FiscalNoteKey& key) {
    connection.run(QStringLiteral("DELETE FROM nf") + kWhereKey, keyValues(key));
}

bool FiscalNotes::registerIssuedExit(Connection& connection, const FiscalNote& note) {
    if (connection
            .scalar(QStringLiteral("SELECT 1 FROM nf WHERE documento = ? AND tipo = 'S' LIMIT 1"),
                    {note.documento})
            .isValid())
        return false;
    FiscalNote exit = note;
    exit.tipo = QStringLiteral("S");
    insert(connection, exit);
    return true;
}

void FiscalNotes::cancelIssued(Connection& connection, const QString& chaveNfe) {
    connection.run(QStringLiteral("UPDATE nf SET cancelada = 'S' WHERE chaveNfe = ?"), {chaveNfe});
}

} // namespace qv
