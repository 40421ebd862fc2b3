/*
 * Takes an exchange attendance from the typed codes to a stored row and the data of its printed
 * ficha. The lookups answer with nothing when a code finds no one, while save() throws, so that a
 * refusal inside its transaction undoes what was written. The number has to be drawn before
 * save(), in a transaction of its own, and reaches save() through the request. Drawing it also
 * changes the session, whose user name save() then stores as operator and prints as attendant.
 */
#include "sales/ExchangeAttendance.h"
#include "BuildSettings.h"
#include "data/AuditRow.h"
#include "data/Session.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/ConversionError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "platform/locale/DateText.h"
#include "routines/TypedCode.h"
#include "sales/SaleOpening.h"

#include <QSqlQuery>
#include <algorithm>

namespace qv {

namespace {
QString flag(bool on) {
    return on ? QStringLiteral("S") : QStringLiteral("N");
}

// Tells a typed date from an untouched mask: "  /  /    " holds separators but no digit.
bool hasDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}
} // namespace

QStringList ExchangeAttendance::purchaseLocations() {
    // The shop's stores are named in each customer's build, like its connection.
    QStringList list;
    // The digit in front is all that save() stores of the choice, through left(1), so it must stay
    // a single character: i = 0 gives "1 - " and the first store's name.
    for (int i = 0; i < 4; ++i)
        list << QString::number(i + 1) + QStringLiteral(" - ") +
                    QString::fromUtf8(build::kStoreNames[i]);
    return list;
}

std::optional<ExchangeAttendance::Party> ExchangeAttendance::findClient(const QString& typed) {
    const std::optional<int> code = ParseTypedCode(typed);
    if (!code)
        return std::nullopt;
    Tdm::reopenOn(
        dm_.clientes,
        {QStringLiteral("select * from clientes"), QStringLiteral("where codigo = :codigo")},
        {*code});
    return currentClient();
}

std::optional<ExchangeAttendance::Party> ExchangeAttendance::currentClient() {
    Query& c = dm_.clientes;
    // Covers a dataset that is not open as well as a search without a match, so findClient() can
    // end here straight after reopening it.
    if (!c.isActive() || c.isEmpty())
        return std::nullopt;
    return Party{c.fieldByName(QStringLiteral("codigo")).asInteger(),
                 c.fieldByName(QStringLiteral("nome")).asString()};
}

std::optional<ExchangeAttendance::Party> ExchangeAttendance::findProduct(const QString& typed) {
    const std::optional<int> code = ParseTypedCode(typed);
    if (!code)
        return std::nullopt;
    Query& p = dm_.produtos;
    Tdm::reopenOn(
        p, {QStringLiteral("select * from produtos"), QStringLiteral("where codigo = :codigo")},
        {*code});
    if (p.isEmpty())
        return std::nullopt;
    return Party{*code, p.fieldByName(QStringLiteral("nome")).asString()};
}

std::optional<ExchangeAttendance::Number>
ExchangeAttendance::NewSellerDocumentNumber(const QString& typedSeller) {
    SaleOpening opening(dm_);
    const std::optional<Salesperson> seller = opening.findSalesperson(typedSeller);
    if (!seller)
        return std::nullopt;
    // Only the draw runs in the transaction. The session is changed after it has returned, so a
    // draw that throws leaves the previous user and salesperson in place.
    const QString vendaI =
        RunTransaction(dm_.ZConnection1, [&] { return opening.drawNumber(seller->codigo); });
    session().setUserName(seller->apelido);
    session().setSalesperson(QString::number(seller->codigo));
    return Number{seller->codigo, vendaI};
}

bool ExchangeAttendance::isComplete(const Request& r) {
    return !r.cliente.trimmed().isEmpty() && !r.descricao.trimmed().isEmpty() &&
           !r.produto.trimmed().isEmpty();
}

ExchangeFicha ExchangeAttendance::save(const Request& r) {
    if (!isComplete(r))
        throw AppError(QStringLiteral("Preencha o Cliente, a Descrição e o Produto!!!"));
    if (!r.number)
        throw AppError(sellerRequired());
    QDate compra;
    // The purchase date is optional: without a digit `compra` stays an invalid date and is stored
    // as NULL below. Once a digit is typed, the text has to give a valid date.
    if (hasDigit(r.datacompra)) {
        compra = DateOfText(r.datacompra);
        if (!compra.isValid())
            throw AppError(QStringLiteral("Data Inválida!"));
    }
    const std::optional<int> cliente = ParseTypedCode(r.cliente);
    const std::optional<int> produto = ParseTypedCode(r.produto);

    ExchangeFicha f;
    Connection& c = dm_.ZConnection1;
    const QDate today = Clock::today();
    QVariant produtoNome;
    RunTransaction(c, [&] {
        // A code that is no number searches for 0 here; the test of `cliente` below refuses it
        // whatever that search finds, so `*cliente` is only read when it is set.
        QSqlQuery client =
            c.run(QStringLiteral("SELECT nome, cpf, fone1 FROM clientes WHERE codigo = ?"),
                  {cliente.value_or(0)});
        if (!cliente || !client.next())
            throw AppError(QStringLiteral("Cliente não Localizado"));
        f.clienteNome = client.value(0).toString();
        f.clienteCpf = client.value(1).toString();
        f.clienteFone = client.value(2).toString();
        // An unreadable code and a code without a product both end as an invalid QVariant, and so
        // in the same refusal.
        produtoNome =
            produto
                ? c.scalar(QStringLiteral("SELECT nome FROM produtos WHERE codigo = ?"), {*produto})
                : QVariant();
        if (!produtoNome.isValid())
            throw AppError(QStringLiteral("Produto não Localizado"));

        // The two codes can be dereferenced here because the checks above have thrown otherwise.
        // The description goes in whole, while the audit row below takes only its first 50
        // characters.
        c.run(QStringLiteral(
                  "INSERT INTO vendatroc (vendaI, cliente, vendedor, data, operador, local, "
                  "descricao, usouprod, garantia, mauuso, defeito, datacompra, localcompra, "
                  "produto) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {r.number->vendaI, *cliente, r.number->vendedor, today, session().userName(),
               session().stockLocation(), r.descricao, flag(r.usouprod), flag(r.garantia),
               flag(r.mauuso), flag(r.defeito), compra.isValid() ? QVariant(compra) : QVariant(),
               r.localcompra.isEmpty() ? QVariant() : QVariant(r.localcompra.left(1)), *produto});

        AuditRow::of(AuditRoutine::TrocaRec, codes::AuditInsertion,
                     QStringLiteral("DOC: ") + r.number->vendaI, *cliente, r.descricao.left(50))
            .writeThroughDataset(dm_);

        // Read inside the transaction, so that an error here also undoes the attendance instead of
        // leaving one saved without its ficha.
        f.shop = ShopParameters::heading(dm_.ZConnection1);
    });

    // From here the ficha is filled from the request, not read back: the purchase date and
    // location are printed as they were given, even though the row holds a parsed date and a
    // single digit.
    f.vendaI = r.number->vendaI;
    f.data = today;
    f.compra = r.datacompra;
    f.local = r.localcompra;
    f.produto = produtoNome.toString();
    f.usouProduto = r.usouprod;
    f.garantia = r.garantia;
    f.malUso = r.mauuso;
    f.defeitoFabrica = r.defeito;
    f.descricao = r.descricao;
    f.atendente = session().userName();
    return f;
}

} // namespace qv
