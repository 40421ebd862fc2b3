#include "nfe/issuing/InvoiceHandOff.h"
#include "books/ReceivableTitles.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/LiveNotes.h"
#include "data/SaleBuyer.h"
#include "data/SaleReturns.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "nfe/issuing/MunicipalitySearch.h"
#include "nfe/issuing/NfeIssue.h"
#include "nfe/issuing/NoteDelivery.h"
#include "nfe/issuing/NoteNumbers.h"
#include "nfe/issuing/NoteOperations.h"
#include "nfe/issuing/NoteParts.h"
#include "nfe/issuing/NoteRecords.h"
#include "nfe/issuing/SalePayments.h"
#include "platform/core/AppError.h"
#include "platform/core/Dialogs.h"
#include "platform/db/Connection.h"
#include "platform/locale/Clock.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "routines/TextRoutines.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace qv::nfe {
namespace {

const QString kZero = QStringLiteral("0,00");

QString money(double value) {
    return FormatFloat(QStringLiteral("0.00"), value);
}

// Today on the shop's clock, whatever this machine's zone: the day the
// note will carry.
QString shopToday() {
    return TextOfDate(Clock::today());
}

QString closed() {
    return QString(QLatin1Char(codes::SaleClosed));
}

// The recipient's address is the shop's (an NFC-e consumer).
void shopAddressAsRecipient(IssuingFields& f, const ShopSettings& shop) {
    const CompanyHeading& h = shop.heading;
    f.edtDestFone = h.fone1;
    f.edtDestCEP = h.cep;
    f.edtDestLogradouro = RemoveAccents(h.endereco);
    f.edtDestNumero = QStringLiteral("0");
    f.edtDestComp.clear();
    f.edtDestBairro = RemoveAccents(h.bairro);
    f.edtDestCidade = RemoveAccents(h.cidade);
    f.edtDestUF = h.uf;
}

// The party's registration as the NF-e recipient: its document, name and
// address (the columns a client and a supplier share).
void partyAsRecipient(Connection& connection, IssuingFields& f, const QSqlQuery& party,
                      const QString& document) {
    const auto text = [&party](const char* column) {
        return party.value(QLatin1String(column)).toString();
    };
    f.edtDestCNPJ = document;
    f.edtDestRazao = RemoveAccents(text("nome"));
    f.edtDestFone = text("fone1");
    f.edtDestCEP = text("cep");
    f.edtDestLogradouro = RemoveAccents(text("endereco"));
    f.edtDestNumero = QStringLiteral("0");
    f.edtDestComp.clear();
    f.edtDestBairro = RemoveAccents(text("bairro"));
    f.edtDestCidade = RemoveAccents(text("cidade"));
    f.edtDestUF = text("estado");
    f.edtDestCodCidade = MunicipalitySearch::codeOf(connection, f.edtDestCidade, f.edtDestUF);
}

// Whether the recipient's state takes a taxpayer exempt from state
// registration: AM, BA, CE, GO, MG, MS, MT, PA, PE, RN, SE and SP refuse
// the indicator "2" (status 805) and take such a recipient as one with no
// registration.
bool takesExemptRecipient(const QString& uf) {
    static const QStringList refusing = {
        QStringLiteral("AM"), QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("GO"),
        QStringLiteral("MG"), QStringLiteral("MS"), QStringLiteral("MT"), QStringLiteral("PA"),
        QStringLiteral("PE"), QStringLiteral("RN"), QStringLiteral("SE"), QStringLiteral("SP")};
    return !refusing.contains(uf.trimmed().toUpper());
}

// The recipient's state registration as its registry holds it, and the
// indicator the note declares with it, as the recipient's state (`f`'s
// edtDestUF) takes it: a registration, "1-Possui IE" with it; "ISENTO",
// "2-ISENTO" with none (an exempt recipient's note carries no
// registration), or "9-Não possui IE" in a state that refuses "2";
// nothing, "9-Não possui IE".
void recipientRegistration(IssuingFields& f, const QString& registered) {
    const QString ie = registered.trimmed();
    if (ie.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0) {
        f.cbIndIEDest = takesExemptRecipient(f.edtDestUF) ? 1 : 2;
        f.edtDestIE.clear();
    } else if (ie.contains(QRegularExpression(QStringLiteral("[0-9]")))) {
        f.cbIndIEDest = 0;
        f.edtDestIE = ie;
    } else {
        f.cbIndIEDest = 2;
        f.edtDestIE.clear();
    }
}

// The client's registration as the NF-e recipient. A company's (a CNPJ in
// the cpf column) holds its state registration in the rg column; a
// person's rg is an identity card, no registration.
void clientAsRecipient(Connection& connection, IssuingFields& f, const QSqlQuery& client) {
    partyAsRecipient(connection, f, client, client.value(QStringLiteral("cpf")).toString());
    recipientRegistration(
        f, f.edtDestCNPJ.size() > 11 ? client.value(QStringLiteral("rg")).toString() : QString());
}

// The supplier's registration as the NF-e recipient: a company ("J", or
// one with no CPF) by its CNPJ and state registration, a person by its CPF.
void supplierAsRecipient(Connection& connection, IssuingFields& f, const QSqlQuery& supplier) {
    const auto text = [&supplier](const char* column) {
        return supplier.value(QLatin1String(column)).toString().trimmed();
    };
    const bool company = text("tipo") == QLatin1String("J") || text("cpf").isEmpty();
    partyAsRecipient(connection, f, supplier, company ? text("cnpj") : text("cpf"));
    recipientRegistration(f, company ? text("ie") : QString());
}

// Nature and code of the operation, by what the document is (a sale, a
// return to a supplier, a bonus, ...): inside the state or to another one.
// The nature is the shop's own for that code when its table has it.
void fillOperation(Connection& connection, IssuingFields& f) {
    const NoteOperation operation = NoteOperations::of(f.lbtipo);
    const QString code = f.edtEmitUF == f.edtDestUF ? operation.inState : operation.outOfState;
    f.edCfop = code;
    const QVariant nature = connection.scalar(
        QStringLiteral("SELECT descricao FROM cfop WHERE codigo = ? LIMIT 1"), {code});
    f.edNatureza = nature.isValid() ? nature.toString() : operation.nature;
    f.cbtipo = operation.entry ? 0 : 1;
}

// The header ICMS the window shows until it recomputes it from the items.
void fillIcms(IssuingFields& f, const ShopSettings& shop, double total) {
    if (shop.CRT == QLatin1String("3")) {
        f.edBaseIcms = money(total);
        f.edValorIcms = money(RoundHalfAway(shop.aliicms * total / 100.0, 2));
        f.edAliquota = money(shop.aliicms);
    } else {
        f.edBaseIcms = kZero;
        f.edValorIcms = kZero;
        f.edAliquota = QStringLiteral("0");
    }
}

double saleTotal(Connection& connection, const QString& vendaI) {
    return connection
        .scalar(QStringLiteral("SELECT COALESCE(SUM(total), 0) FROM venda WHERE vendaI = ? AND "
                               "fechada = ?"),
                {vendaI, closed()})
        .toDouble();
}

struct SaleRow {
    int cliente = 0;
    QDate data;
    bool faturado = false;
};

// The sale's buyer (0 for a sale closed without a client), its day and
// whether a kind of it is billed; nothing for a sale not closed.
std::optional<SaleRow> readSale(Connection& connection, const QString& vendaI) {
    const std::optional<int> buyer = SaleBuyer::of(connection, vendaI);
    if (!buyer)
        return std::nullopt;
    QSqlQuery q = connection.run(
        QStringLiteral("SELECT MIN(V.data), MAX(P.descricao = 'FATURADO') FROM venda V LEFT JOIN "
                       "formapagto P ON P.codigo = V.formapagto WHERE V.vendaI = ? AND "
                       "V.fechada = ?"),
        {vendaI, closed()});
    q.next();
    return SaleRow{*buyer, q.value(0).toDate(), q.value(1).toInt() == 1};
}

// How the sale was paid, kind by kind, and the titles its buyer owes of its
// closing day of the kinds paid on term, whatever form each is declared in,
// in their order, billed each as a duplicate: the invoice is what they are
// worth, less what the client's terms keep, and its number is the note's.
// A cheque, a card's titles, whoever owes them, and a title someone else
// owes (a card operator) are no duplicate of the buyer's.
void fillPayments(Connection& connection, IssuingFields& f, const QString& vendaI,
                  const QDate& data) {
    f.pagamentos = SalePayments::read(connection, vendaI);
    QSet<QString> billed;
    for (const KindPayment& kind : f.pagamentos)
        if (kind.billed)
            billed << kind.formapagto;
    QSqlQuery title = connection.run(
        QStringLiteral("SELECT tipo, COALESCE(valor, 0), COALESCE(liquido, 0), vencto FROM "
                       "docreceber WHERE emissao = ? AND cliente = ? AND ") +
            ReceivableTitles::saleTitles() + QStringLiteral(" ORDER BY cod"),
        QVariantList{data, f.cliente} + ReceivableTitles::saleTitleValues(vendaI));
    Fixed4 original, liquid;
    while (title.next()) {
        if (!billed.contains(title.value(0).toString()))
            continue;
        const Instalment instalment{title.value(3).toDate(),
                                    Fixed4(RoundHalfAway(title.value(2).toDouble(), 2))};
        original += Fixed4(RoundHalfAway(title.value(1).toDouble(), 2));
        liquid += instalment.liquido;
        f.parcelas << instalment;
    }
    if (f.parcelas.isEmpty())
        return;
    f.ednrfatura = f.edNota;
    f.edvlrfatura = money(original.ToDouble());
    f.edvlrdescfatura = money((original - liquid).ToDouble());
    f.edvlrliqfatura = money(liquid.ToDouble());
    f.edvenctofatura = TextOfDate(f.parcelas.front().vencto);
}

// The sale a client's return (an "ED" document tied to its sale) brought
// goods back from; empty for any other document.
QString returnedSaleOf(Connection& connection, const QString& documento, const QString& tipo) {
    if (tipo.left(2) != codes::MoveSaleReturn)
        return QString();
    return connection
        .scalar(QStringLiteral("SELECT vendaI FROM vendadevolucao WHERE documento = ? LIMIT 1"),
                {documento})
        .toString();
}

// Who a client's return is of: the buyer the sale's note named (its
// standing note first, else its latest), or the sale's buyer when no note
// of the sale named one; 0 for a sale closed without a client.
int returnBuyer(Connection& connection, const QString& vendaI) {
    const QVariant named = connection.scalar(
        QStringLiteral("SELECT cliente FROM nfe_emissao WHERE documento = ? AND tipomov = ? AND "
                       "cliente > 0 ORDER BY situacao IN (?, ?) DESC, id DESC LIMIT 1"),
        {vendaI, QString(codes::MoveSale), QString(codes::NoteAuthorised),
         QString(codes::NoteUnanswered)});
    if (named.isValid())
        return named.toInt();
    return SaleBuyer::of(connection, vendaI).value_or(0);
}

QString payment(bool faturado) {
    return faturado ? QStringLiteral("1 - À prazo") : QStringLiteral("0 - À vista");
}

} // namespace

void InvoiceHandOff::fillIssuer(IssuingFields& f, const ShopSettings& shop) {
    const CompanyHeading& h = shop.heading;
    f.rbCRT = shop.CRT == QLatin1String("3") ? 0 : 1;
    f.edtEmitCNPJ = h.cnpj;
    f.edtEmitIE = h.ie;
    f.edtEmitRazao = RemoveAccents(h.razaosocial);
    f.edtEmitFantasia = RemoveAccents(h.fantasia);
    f.edtEmitFone = h.ddd + h.fone1;
    f.edtEmitCEP = h.cep;
    f.edtEmitLogradouro = RemoveAccents(h.endereco);
    // A shop without a street number ("S/N" in its settings) stores none.
    f.edtEmitNumero = h.numero > 0 ? QString::number(h.numero) : QStringLiteral("S/N");
    f.edtEmitComp.clear();
    f.edtEmitBairro = RemoveAccents(h.bairro);
    f.edtEmitCodCidade = shop.codigo_municipio;
    f.edtEmitCidade = RemoveAccents(h.cidade);
    f.edtEmitUF = h.uf;
}

void InvoiceHandOff::refuseSaleOfNothing(Connection& connection, const QString& vendaI,
                                         const QString& model) {
    QSqlQuery q = connection.run(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(total), 0) FROM "
                                                "venda WHERE vendaI = ? AND fechada = ?"),
                                 {vendaI, closed()});
    q.next();
    if (q.value(0).toInt() > 0 && RoundHalfAway(q.value(1).toDouble(), 2) <= 0.0)
        throw AppError(QStringLiteral("A venda %1 tem valor 0,00: a %2 leva só itens de valor "
                                      "acima de zero, e nenhum item desta venda tem valor. Nada "
                                      "foi montado nem enviado.")
                           .arg(vendaI, model));
}

void InvoiceHandOff::refuseSale(Connection& connection, const QString& vendaI, int modelo) {
    if (const QString cancelled = NoteDelivery::saleCancelled(connection, vendaI);
        !cancelled.isEmpty())
        throw AppError(cancelled);
    refuseSaleOfNothing(connection, vendaI,
                        modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"));
    const QString sale = QString(codes::MoveSale);
    const std::optional<NoteRecord> standing = NoteRecords::standingOf(connection, vendaI, sale);
    if (standing && standing->modelo != modelo)
        throw AppError(NoteDelivery::standingNote(*standing, vendaI, sale, modelo));
}

IssuingFields InvoiceHandOff::saleNfe(Connection& connection, const QString& vendaI,
                                      const QString& tradeName) {
    refuseSale(connection, vendaI, 55);
    IssuingFields f = IssuingFields::nfe();
    const ShopSettings shop = ShopParameters::read(connection, tradeName);
    fillIssuer(f, shop);
    const std::optional<SaleRow> sale = readSale(connection, vendaI);
    if (!sale)
        throw AppError(QStringLiteral("Venda não localizada"));
    f.cliente = sale->cliente;
    QSqlQuery client = connection.run(
        QStringLiteral("SELECT * FROM clientes WHERE codigo = ? LIMIT 1"), {sale->cliente});
    if (client.next()) {
        clientAsRecipient(connection, f, client);
        f.edtDestFantasia = RemoveAccents(client.value(QStringLiteral("fantasia")).toString());
    } else {
        recipientRegistration(f, QString());
    }
    f.lbtipo = QString(codes::MoveSale);
    f.edModelo = QStringLiteral("55");
    f.edSerie = QStringLiteral("1");
    fillOperation(connection, f);
    f.edNota = QString::number(NoteNumbers::saleNfe(connection, vendaI));
    f.edEmissao = shopToday();
    f.cbImpressao = QStringLiteral("1 - Retrato");
    // The products at their price, and the note worth what the sale is,
    // after its discount.
    const double total = saleTotal(connection, vendaI);
    f.itens = NoteParts::readItems(connection, vendaI, f.lbtipo);
    f.edValorProdutos = money(NoteParts::nfeProductsTotal(*f.itens));
    f.edValorNota = money(total);
    fillIcms(f, shop, total);
    f.lbvenda = vendaI;
    fillPayments(connection, f, vendaI, sale->data);
    // What the window shows of the note's payment: on term for a billed
    // sale or one whose note bills the buyer's titles.
    f.cbPagamento = payment(sale->faturado || !f.parcelas.isEmpty());
    return f;
}

QString InvoiceHandOff::saleOfExits(Connection& connection, const QString& documento,
                                    const QString& tipo) {
    if (tipo.left(2) != codes::MoveSale || documento.trimmed().isEmpty())
        return QString();
    const bool sale =
        connection
            .scalar(QStringLiteral("SELECT 1 FROM venda WHERE vendaI = ? LIMIT 1"), {documento})
            .isValid();
    return sale ? documento : QString();
}

IssuingFields InvoiceHandOff::stockNfe(Connection& connection, const QString& documento,
                                       const QString& tipo, const QString& cliente) {
    // A sale's note declares how it was paid and bills the buyer's titles:
    // a stock document's "2 - Outros" would stand as the sale's note
    // without them.
    if (const QString sale = saleOfExits(connection, documento, tipo); !sale.isEmpty())
        throw AppError(QStringLiteral("O documento %1 é a saída da venda %1: a NF-e da venda "
                                      "declara os seus pagamentos e duplicatas, e é emitida pelo "
                                      "\"N.F.E.\" da janela de vendas. Nada foi montado nem "
                                      "enviado.")
                           .arg(sale));
    // The code is the party the stock window took for the document's kind:
    // a supplier of an entry, a client of an exit or a transfer. A client's
    // return is the buyer's whatever code was typed: its rows carry the
    // return payee, and its note goes to whom the sale's note went.
    const QString returned = returnedSaleOf(connection, documento, tipo);
    const bool supplier = returned.isEmpty() && codes::MovePartyIsSupplier(tipo);
    bool numeric = !returned.isEmpty();
    const int code =
        returned.isEmpty() ? cliente.trimmed().toInt(&numeric) : returnBuyer(connection, returned);
    QSqlQuery party;
    if (numeric)
        party = connection.run(
            supplier ? QStringLiteral("SELECT * FROM fornecedores WHERE codigo = ? LIMIT 1")
                     : QStringLiteral("SELECT * FROM clientes WHERE codigo = ? LIMIT 1"),
            {code});
    if (!numeric || !party.next())
        throw AppError(supplier ? QStringLiteral("Fornecedor não Localizado")
                                : QStringLiteral("Cliente não Localizado"));
    IssuingFields f = IssuingFields::nfe();
    const ShopSettings shop = ShopParameters::read(connection);
    fillIssuer(f, shop);
    f.cliente = code;
    f.favorecido = returned.isEmpty() ? code : SaleReturns::kPayee;
    if (supplier) {
        supplierAsRecipient(connection, f, party);
    } else {
        clientAsRecipient(connection, f, party);
    }
    f.edtDestFantasia = f.edtDestRazao;
    f.lbtipo = tipo.left(2);
    // A return is a note of that purpose, as its code says.
    if (f.isReturn())
        f.cbfinalidade = IssuingFields::returnPurposeText();
    f.cbPagamento = QStringLiteral("2 - Outros");
    f.edModelo = QStringLiteral("55");
    f.edSerie = QStringLiteral("1");
    fillOperation(connection, f);
    f.edNota = QString::number(NoteNumbers::nextNfe(connection));
    f.edEmissao = shopToday();
    f.cbImpressao = QStringLiteral("1 - Retrato");
    const double total =
        connection
            .scalar(QStringLiteral("SELECT COALESCE(SUM(vlrtotal), 0) FROM movestoque WHERE "
                                   "documento = ? AND tipomov = ? AND favorecido = ?"),
                    {documento, f.lbtipo, *f.favorecido})
            .toDouble();
    f.itens = NoteParts::readItems(connection, documento, f.lbtipo, f.favorecido);
    f.edValorProdutos = money(NoteParts::nfeProductsTotal(*f.itens));
    f.edValorNota = money(total);
    fillIcms(f, shop, total);
    f.lbvenda = documento;
    // A client's return references the note of the sale the goods came
    // back from: its key is proposed when the sale's note is authorised.
    if (const QString sale = NfeIssue::returnedSale(connection, f); !sale.isEmpty()) {
        const std::optional<LiveNote> note =
            LiveNote::of(connection, sale, QString(codes::MoveSale));
        if (note && note->authorised())
            f.edchaveNE = note->chave;
    }
    return f;
}

std::optional<IssuingFields> InvoiceHandOff::saleNfce(Tdm& dm, const QString& vendaI,
                                                      const QString& clientFilter,
                                                      const QString& tradeName) {
    Connection& connection = dm.ZConnection1;
    refuseSale(connection, vendaI, 65);
    const std::optional<SaleRow> sale = readSale(connection, vendaI);
    if (!sale)
        return std::nullopt;
    // A sale whose NFC-e is authorised, by this program or an earlier
    // version, has nothing to send: the clerk is told so before being asked
    // for a consumer or a number.
    const std::optional<NoteRecord> last = NoteRecords::lastOf(connection, vendaI, 65);
    const std::optional<NoteRecord> standing =
        last && last->situacao == NoteRecord::autorizada()
            ? last
            : NoteRecords::standingOf(connection, vendaI, QString(codes::MoveSale));
    if (standing && standing->situacao == NoteRecord::autorizada()) {
        dialogs::inform(NoteDelivery::alreadyAuthorised(*standing));
        return std::nullopt;
    }
    // A denied note used its number and stays denied: a new one takes
    // another number and, for the same consumer or issuer, is denied again.
    // The clerk is told and decides.
    if (last && last->situacao == NoteRecord::denegada() &&
        !dialogs::confirm(
            QStringLiteral("A %1 desta venda teve o uso denegado pela SEFAZ (%2 - %3): ela não "
                           "tem valor fiscal e o número %4 fica usado.\nUma nova NFC-e recebe "
                           "outro número e pode ser denegada de novo. Enviar uma nova NFC-e?")
                .arg(last->name())
                .arg(last->cstat)
                .arg(last->xmotivo)
                .arg(last->numero),
            QStringLiteral("NFC-e denegada")))
        return std::nullopt;
    IssuingFields f = IssuingFields::nfce();
    const ShopSettings shop = ShopParameters::read(connection, tradeName);
    fillIssuer(f, shop);
    if (!clientFilter.trimmed().isEmpty()) {
        const std::optional<QString> cpf =
            dialogs::inputBox(QStringLiteral("Digite o CPF do Consumidor (Somente números)"),
                              QStringLiteral("Identificar Consumidor"));
        if (cpf) {
            const QVariant nome = connection.scalar(
                QStringLiteral("SELECT nome FROM clientes WHERE cpf = ? LIMIT 1"), {*cpf});
            if (nome.isValid()) {
                f.edtDestCNPJ = *cpf;
                f.edtDestRazao = RemoveAccents(nome.toString());
                shopAddressAsRecipient(f, shop);
            }
        }
    } else {
        f.edtDestCNPJ.clear();
        f.edtDestRazao = RemoveAccents(shop.heading.razaosocial);
        shopAddressAsRecipient(f, shop);
    }
    f.edtDestCodCidade = shop.codigo_municipio;
    f.cliente = sale->cliente;
    f.lbtipo = QString(codes::MoveSale);
    f.cbPagamento = payment(sale->faturado);
    f.edModelo = QStringLiteral("65");
    f.edSerie = QStringLiteral("1");
    f.edNatureza = QStringLiteral("VENDA DENTRO DO ESTADO");
    f.edCfop = QStringLiteral("5102");
    f.edEmissao = shopToday();
    f.cbImpressao = QStringLiteral("1 - Retrato");
    const double total = saleTotal(connection, vendaI);
    f.edValorProdutos = f.edValorNota = money(total);
    f.edBaseIcms = kZero;
    f.edValorIcms = kZero;
    f.edAliquota = QStringLiteral("0");
    f.lbvenda = vendaI;
    const QString proposed =
        QString::number(NoteNumbers::saleNfce(connection, vendaI, shop.ultnfce));
    const std::optional<QString> typed = dialogs::inputBox(QStringLiteral("Digite a última NFCe"),
                                                           QStringLiteral("QTD NFCe"), proposed);
    f.edNota = typed.value_or(proposed).trimmed();
    // A number that is no number stops here, before the audit row.
    const int number = NoteParts::integerOf(f.edNota);
    AuditRow::of(AuditRoutine::NFCe, codes::AuditInsertion, QStringLiteral("VENDA - ") + vendaI,
                 sale->cliente, FormatFloat(QStringLiteral("000000000"), number), total)
        .writeThroughDataset(dm);
    return f;
}

} // namespace qv::nfe
