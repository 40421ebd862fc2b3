#pragma once
#include <QString>

namespace qv {

class Connection;

// The shop's identity as the set-up writes it into its settings row
// `parametros`: names, documents, address, phone, tax regime and IBGE
// municipality. The program reads them back through ShopParameters.
struct ShopIdentity {
    QString razaosocial;
    QString fantasia;
    QString cnpj; // digits only once checked
    QString ie;
    QString endereco;
    QString numero;
    QString bairro;
    QString cidade;
    QString uf;
    QString cep; // digits only once checked
    QString ddd;
    QString fone1; // digits only once checked
    QString CRT;
    QString codigo_municipio;
};

// The shop's settings file (data/shop.env beside data/database.env): one
// "QV_SHOP_…=value" a line, the value optionally in quotes, "#" comments.
// The set-up applies it on every run, so the row follows the file.
class ShopIdentitySetup {
public:
    // Reads the file into `identity`. Empty when it reads; otherwise what is
    // wrong with it (a line that is not UTF-8 or not KEY=value, an unknown
    // key). A message quotes a value by its start only.
    static QString read(const QString& path, ShopIdentity& identity);

    // Checks every value and writes them all into the settings row in one
    // transaction. Empty when written; otherwise the message naming the
    // field that is wrong, and nothing is changed: a character an NF-e text
    // does not take (controls such as TAB or ESC, anything past Latin-1), a
    // CNPJ whose check digits fail or of one repeated digit, a state that is
    // not one of the 27, an IE that fails its state's rule or is "ISENTO", a
    // municipality code missing from the carried list or of another state, a
    // text longer than its column (in characters), a required value
    // missing. An empty town takes the municipality's name; a street number
    // "S/N" is stored as no number.
    static QString apply(Connection& connection, ShopIdentity identity);

    // read() and then apply().
    static QString applyFile(Connection& connection, const QString& path);
};

} // namespace qv
