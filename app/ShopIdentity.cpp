#include "app/ShopIdentity.h"
#include "nfe/model/DocumentValidator.h"
#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"
#include "routines/DocumentNumbers.h"
#include "routines/FieldTexts.h"
#include "routines/TextRoutines.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QStringList>

namespace qv {
namespace {

enum class Kind {
    Text,   // kept as written, up to the column's width
    Digits, // punctuation dropped, digits only, up to the width
    Number, // a whole number
};

struct FieldRule {
    const char* key;
    QString ShopIdentity::*value;
    const char* column;
    const char* label;
    Kind kind;
    int width; // characters (digits for Kind::Digits)
    bool required;
};

// The file's keys, the row's columns and the names the messages give them.
const FieldRule kFields[] = {
    {"QV_SHOP_RAZAO_SOCIAL", &ShopIdentity::razaosocial, "razaosocial", "Razão social", Kind::Text,
     50, true},
    {"QV_SHOP_FANTASIA", &ShopIdentity::fantasia, "fantasia", "Nome fantasia", Kind::Text, 50,
     false},
    {"QV_SHOP_CNPJ", &ShopIdentity::cnpj, "cnpj", "CNPJ", Kind::Digits, 14, true},
    {"QV_SHOP_IE", &ShopIdentity::ie, "ie", "Inscrição estadual", Kind::Text, 14, false},
    {"QV_SHOP_ENDERECO", &ShopIdentity::endereco, "endereco", "Endereço", Kind::Text, 70, false},
    {"QV_SHOP_NUMERO", &ShopIdentity::numero, "numero", "Número", Kind::Number, 9, false},
    {"QV_SHOP_BAIRRO", &ShopIdentity::bairro, "bairro", "Bairro", Kind::Text, 30, false},
    {"QV_SHOP_CIDADE", &ShopIdentity::cidade, "cidade", "Cidade", Kind::Text, 30, false},
    {"QV_SHOP_UF", &ShopIdentity::uf, "uf", "UF", Kind::Text, 2, true},
    {"QV_SHOP_CEP", &ShopIdentity::cep, "cep", "CEP", Kind::Digits, 8, false},
    {"QV_SHOP_DDD", &ShopIdentity::ddd, "ddd", "DDD", Kind::Digits, 2, false},
    {"QV_SHOP_FONE", &ShopIdentity::fone1, "fone1", "Telefone", Kind::Digits, 9, false},
    {"QV_SHOP_CRT", &ShopIdentity::CRT, "CRT", "Regime tributário (CRT)", Kind::Text, 1, true},
    {"QV_SHOP_CODIGO_MUNICIPIO", &ShopIdentity::codigo_municipio, "codigo_municipio",
     "Código IBGE do município", Kind::Digits, 7, true},
};

QString named(const FieldRule& f) {
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(f.label), QLatin1String(f.key));
}

// A value as a message quotes it: its start only, control characters shown
// as "?".
QString quoted(const QString& value) {
    return QLatin1Char('"') + TextExcerpt(value) + QLatin1Char('"');
}

// "S/N": an address without a number, as a street number is written then.
bool withoutNumber(const QString& value) {
    const QString v = value.toUpper().remove(QLatin1Char(' '));
    return v == QLatin1String("S/N") || v == QLatin1String("SN");
}

// The value without its quotes: 'text' or "text" as in a shell file.
QString unquoted(QString value) {
    value = value.trimmed();
    if (value.size() >= 2 &&
        (value.front() == QLatin1Char('\'') || value.front() == QLatin1Char('"')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// The form and width of each value; empty when they all fit.
QString checkForm(ShopIdentity& s) {
    static const QRegularExpression kOnlyDigits(QStringLiteral("^[0-9]+$"));
    // Digits may come typed with their usual separators.
    static const QRegularExpression kTypedDigits(QStringLiteral("^[0-9./() -]+$"));
    for (const FieldRule& f : kFields) {
        QString& v = s.*f.value;
        v = v.trimmed();
        if (v.isEmpty()) {
            if (f.required)
                return QStringLiteral("%1 não informado.").arg(named(f));
            continue;
        }
        if (const QString c = NfeRefusedCharacter(v); !c.isEmpty())
            return QStringLiteral("%1 tem um caractere que a NF-e não aceita (%2): %3.")
                .arg(named(f), c, quoted(v));
        if (f.kind == Kind::Number && withoutNumber(v)) {
            v.clear(); // stored as no number; the NF-e writes "S/N"
            continue;
        }
        if ((f.kind == Kind::Digits && !kTypedDigits.match(v).hasMatch()) ||
            (f.kind == Kind::Number && !kOnlyDigits.match(v).hasMatch()))
            return QStringLiteral("%1 deve ter só dígitos: %2.").arg(named(f), quoted(v));
        if (f.kind == Kind::Digits)
            v = DocumentDigits(v);
        if (f.value == &ShopIdentity::ie) // written as the NF-e writes it
            v.remove(QRegularExpression(QStringLiteral("[.\\-/ ]")));
        if (fields::characterCount(v) > f.width)
            return QStringLiteral("%1 passa de %2 caracteres: %3.")
                .arg(named(f))
                .arg(f.width)
                .arg(quoted(v));
    }
    if (CheckDocument(s.cnpj) != DocumentKind::Cnpj)
        return s.cnpj.size() != 14
                   ? QStringLiteral("CNPJ (QV_SHOP_CNPJ) deve ter 14 dígitos: %1.")
                         .arg(quoted(s.cnpj))
                   : QStringLiteral("CNPJ (QV_SHOP_CNPJ) inválido: os dígitos verificadores de "
                                    "%1 não conferem.")
                         .arg(quoted(s.cnpj));
    // The NF-e's own rule also refuses a number of one repeated digit, whose
    // check digits do confer.
    if (!nfe::ValidateCnpj(s.cnpj).isEmpty())
        return QStringLiteral("CNPJ (QV_SHOP_CNPJ) inválido: %1 tem todos os dígitos iguais.")
            .arg(quoted(s.cnpj));
    if (!s.cep.isEmpty() && s.cep.size() != 8)
        return QStringLiteral("CEP (QV_SHOP_CEP) deve ter 8 dígitos: %1.").arg(quoted(s.cep));
    if (!s.ddd.isEmpty() && s.ddd.size() != 2)
        return QStringLiteral("DDD (QV_SHOP_DDD) deve ter 2 dígitos: %1.").arg(quoted(s.ddd));
    if (!QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                     QStringLiteral("4")}
             .contains(s.CRT))
        return QStringLiteral("Regime tributário (QV_SHOP_CRT) deve ser 1 (Simples Nacional), 2 "
                              "(Simples Nacional, excesso de sublimite), 3 (Regime Normal) ou 4 "
                              "(MEI): %1.")
            .arg(quoted(s.CRT));
    if (s.codigo_municipio.size() != 7)
        return QStringLiteral("Código IBGE do município (QV_SHOP_CODIGO_MUNICIPIO) deve ter 7 "
                              "dígitos: %1.")
            .arg(quoted(s.codigo_municipio));
    s.uf = s.uf.toUpper();
    return QString();
}

} // namespace

QString ShopIdentitySetup::read(const QString& path, ShopIdentity& identity) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("Arquivo da loja não encontrado: %1").arg(path);
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString where = QStringLiteral("%1, linha %2").arg(path).arg(i + 1);
        // The file is UTF-8: a byte that is not (a Latin-1 letter, a
        // damaged character) is refused, not read as a replacement mark.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString line = QString(utf8(lines[i])).trimmed();
        if (utf8.hasError()) {
            const QByteArray key = lines[i].left(lines[i].indexOf('=')).trimmed();
            return QStringLiteral("%1: o texto não está em UTF-8 (%2); grave o arquivo em UTF-8.")
                .arg(where, TextExcerpt(QString::fromLatin1(key)));
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return QStringLiteral("%1: esperado CHAVE=valor: %2.").arg(where, quoted(line));
        const QString key = line.left(eq).trimmed();
        const FieldRule* rule = nullptr;
        for (const FieldRule& f : kFields)
            if (key == QLatin1String(f.key))
                rule = &f;
        if (!rule)
            return QStringLiteral("%1: chave desconhecida %2.").arg(where, quoted(key));
        identity.*rule->value = unquoted(line.mid(eq + 1));
    }
    return QString();
}

QString ShopIdentitySetup::apply(Connection& connection, ShopIdentity identity) {
    const QString wrong = checkForm(identity);
    if (!wrong.isEmpty())
        return wrong;

    TransactionGuard guard(connection);
    // The carried municipality list knows the 27 states and their towns.
    if (!connection
             .scalar(QStringLiteral("SELECT COUNT(*) FROM municipios WHERE UF = ?"), {identity.uf})
             .toInt())
        return QStringLiteral("UF (QV_SHOP_UF) %1 não é um dos 27 estados.")
            .arg(quoted(identity.uf));
    QSqlQuery town =
        connection.run(QStringLiteral("SELECT UF, Municipio FROM municipios WHERE Codigo = ?"),
                       {identity.codigo_municipio});
    if (!town.next())
        return QStringLiteral("Código IBGE do município (QV_SHOP_CODIGO_MUNICIPIO) %1 não está "
                              "na lista de municípios.")
            .arg(quoted(identity.codigo_municipio));
    if (town.value(0).toString() != identity.uf)
        return QStringLiteral("O município %1 (QV_SHOP_CODIGO_MUNICIPIO) é de %2, não de %3 "
                              "(QV_SHOP_UF).")
            .arg(identity.codigo_municipio, town.value(0).toString(), identity.uf);
    // The issuer of an NF-e is registered in its state: its inscription
    // follows the state's rule, and it is never "ISENTO".
    if (!identity.ie.isEmpty()) {
        if (identity.ie.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Inscrição estadual (QV_SHOP_IE): o emitente da NF-e não é "
                                  "ISENTO; informe a inscrição estadual da loja.");
        if (!nfe::ValidateStateRegistration(identity.ie, identity.uf).isEmpty())
            return QStringLiteral("Inscrição estadual (QV_SHOP_IE) %1 inválida para %2.")
                .arg(quoted(identity.ie), identity.uf);
    }
    if (identity.cidade.isEmpty())
        identity.cidade = town.value(1).toString().left(30);
    if (!connection.scalar(QStringLiteral("SELECT COUNT(*) FROM parametros")).toInt())
        return QStringLiteral("A tabela parametros está sem a linha da loja (data/sql/seed.sql).");

    QStringList assignments;
    QVariantList values;
    for (const FieldRule& f : kFields) {
        assignments << QStringLiteral("`%1` = ?").arg(QLatin1String(f.column));
        const QString& v = identity.*f.value;
        values << (f.kind == Kind::Number ? QVariant(v.isEmpty() ? 0 : v.toInt()) : QVariant(v));
    }
    // The table holds one row: the statement has no WHERE clause.
    connection.run(
        QStringLiteral("UPDATE parametros SET ") + assignments.join(QStringLiteral(", ")), values);
    guard.commit();
    return QString();
}

QString ShopIdentitySetup::applyFile(Connection& connection, const QString& path) {
    ShopIdentity identity;
    const QString wrong = read(path, identity);
    return wrong.isEmpty() ? apply(connection, identity) : wrong;
}

} // namespace qv
