// The saves read their money texts the way the fields' exits do: a third
// decimal typed into any money field ("12,345") is refused by the field's
// caption and nothing is written, whichever step stores it, so a save
// started without leaving the field (a key, a button that takes no focus)
// never rounds it away.
#include "nfe/issuing/NfeIssue.h"
#include "registries/EmployeeRecords.h"
#include "registries/ProductRecords.h"
#include "registries/ServiceRecords.h"
#include "sales/SaleItems.h"
#include "sales/SalesClosing.h"
#include "serviceorders/OrderReceipt.h"
#include "stock/FiscalNoteRegister.h"
#include "stock/NoteItems.h"
#include "stock/NotePayables.h"
#include "stock/StockEntry.h"
#include "tests/stock/StockFixture.h"
#include "tests/support/Refusals.h"
#include "treasury/ChequeLabels.h"
#include "treasury/CurrentAccounts.h"

#include <functional>

using namespace qv;

namespace {

// Feeds one money text with three decimals to a table of save calls and checks that each is
// refused with the exact text built from its field's caption. A row is a captureless call on the
// fixture's database plus, where there is a table to watch, a count query. The loop counts, runs
// the save through refusal(), which folds thrown and returned refusals into one string, compares
// the text and counts again. The rows share one database, so each takes its own count just before
// its save.
const QString kTyped = QStringLiteral("12,345");

// The message repeats the text as typed, so the literal '12,345' here has to change together with
// kTyped. For "Frete" the result starts "Frete: '12,345' tem mais de". Captions go through
// fromUtf8 because some carry accents, as "Salário R$" does.
QString thirdDecimal(const char* caption) {
    return QString::fromUtf8(caption) +
           QStringLiteral(": '12,345' tem mais de duas casas decimais (use o formato 1.234,56)");
}

class MoneySavesTest : public test::StockFixture {
protected:
    // The base set-up goes first, so the delete also clears any account rows it left and no
    // earlier BB3 can stand in the way of the account insert.
    void SetUp() override {
        StockFixture::SetUp();
        run(QStringLiteral("DELETE FROM contascorrente"));
    }
    // Static, like header() below, so that the table's lambdas can call it without capturing the
    // test object.
    static LoadedNoteRef note() {
        return {{QStringLiteral("12"), QStringLiteral("E"), 12},
                QDate(2024, 3, 4),
                QStringLiteral("FORNEC")};
    }
    static NoteHeaderTexts header() {
        NoteHeaderTexts t;
        t.tipo = QStringLiteral("ENTRADA");
        t.favorecido = QStringLiteral("12");
        t.documento = QStringLiteral("12");
        t.emissao = QStringLiteral("01/03/2024");
        t.recepcao = QStringLiteral("04/03/2024");
        // Well formed, with a thousands point and two decimals, so the freight below is the one
        // money text here with a third decimal.
        t.vlrcontabil = QStringLiteral("1.000,00");
        t.vlrfrete = kTyped;
        return t;
    }
    // Runs a save, giving the refusal it threw or returned.
    static QString refusal(const std::function<QString()>& save) {
        // Keeps this value when the save throws, since the assignment in the lambda is then never
        // reached.
        QString returned = QStringLiteral("(no refusal)");
        const QString thrown = test::refusalOf([&] { returned = save(); });
        // A thrown refusal wins over a returned one. A save that neither throws nor returns a text
        // gives an empty string, which equals no expected message, so a row that ends in "return
        // QString()" fails if its save goes through.
        return thrown != QStringLiteral("(no refusal)") ? thrown : returned;
    }
};

TEST_F(MoneySavesTest, AThirdDecimalIsRefusedByEverySaveNamingItsField) {
    const struct {
        const char* save;
        const char* caption;
        std::function<QString(Tdm&)> run;
        // A query whose result would change if the save wrote something; empty where the row has
        // no table to watch, which skips both counts.
        const char* stored;
    } saves[] = {
        {"Contas Correntes", "Anterior R$",
         [](Tdm& d) {
             AccountTexts t;
             t.conta = QStringLiteral("BB3");
             t.descricao = QStringLiteral("BANCO TRES");
             t.SaldoAnt = kTyped;
             CurrentAccounts(d).insert(t, QStringLiteral("2024"));
             return QString();
         },
         "SELECT COUNT(*) FROM contascorrente"},
        {"Funcionários", "Salário R$",
         [](Tdm& d) {
             EmployeeData e;
             e.nome = QStringLiteral("CARLA");
             e.salario = kTyped;
             EmployeeRecords(d).save(std::nullopt, e);
             return QString();
         },
         "SELECT COUNT(*) FROM fornecedores"},
        {"Fechamento de Vendas", "Desconto",
         [](Tdm& d) {
             SalesClosing(d).prepare({QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"),
                                      QString(), QString(), kTyped});
             return QString();
         },
         ""},
        {"Produtos", "Valor Venda R$",
         [](Tdm& d) {
             ProductData p;
             p.nome = QStringLiteral("ESTOJO");
             p.qtdemb = QStringLiteral("1");
             p.undint = p.undext = QStringLiteral("UN");
             p.compra = QStringLiteral("2,00");
             p.venda = kTyped;
             ProductRecords(d).save(std::nullopt, p);
             return QString();
         },
         "SELECT COUNT(*) FROM produtos"},
        {"Serviços", "na Loja R$",
         [](Tdm& d) {
             // Only the shop price is filled; the last two texts stay empty, so the expected
             // caption can come from no other price typed here.
             ServiceRecords(d).save(
                 {QStringLiteral("LIMPEZA"), QStringLiteral("UN"), kTyped, {}, {}});
             return QString();
         },
         "SELECT COUNT(*) FROM produtos"},
        {"Serviços, novo preço", "Valor em R$",
         [](Tdm& d) {
             // A price change adds no row, so a plain count would miss it. The query counts prices
             // other than 60 instead: a product going from 60 to 12,35 would raise it by one.
             ServiceRecords(d).changePrice(8, ServiceRecords::Price::Shop, kTyped);
             return QString();
         },
         "SELECT COUNT(*) FROM produtos WHERE venda <> 60"},
        {"Movimento de Estoque", "Vlr. Total",
         [](Tdm& d) {
             StockEntryTexts t;
             t.tipo = QStringLiteral("EC - ENTRADA POR COMPRA");
             t.data = QStringLiteral("05/03/2024");
             t.documento = QStringLiteral("NF 55");
             t.cliente = QStringLiteral("12");
             t.produto = QStringLiteral("8");
             t.und = QStringLiteral("UN");
             t.qtd = QStringLiteral("1");
             // Three decimals here too, yet the expected refusal names "Vlr. Total": a message
             // about the unit price would fail the row.
             t.unitario = QStringLiteral("12,345");
             t.total = kTyped;
             return StockEntry(d).record(t);
         },
         "SELECT COUNT(*) FROM movestoque"},
        {"Notas Fiscais", "Frete",
         [](Tdm& d) { return FiscalNoteRegister(d).insert(header()).refusal; },
         "SELECT COUNT(*) FROM nf"},
        {"Notas Fiscais, item", "Vlr. Unit.",
         [](Tdm& d) {
             NoteItems(d).add(
                 note(), {QStringLiteral("8"), QStringLiteral("1"), QStringLiteral("UN"), kTyped});
             return QString();
         },
         "SELECT COUNT(*) FROM movestoque"},
        {"Notas Fiscais, duplicata", "Valor R$",
         [](Tdm& d) {
             return NotePayables(d).add(note(),
                                        {QStringLiteral("BB"), QStringLiteral("12-001"),
                                         QStringLiteral("01/03/2024"), QStringLiteral("01/04/2024"),
                                         QStringLiteral("BANCO"), QString(), kTyped});
         },
         "SELECT COUNT(*) FROM docpagar"},
        {"Check-out, item", "Desc R$",
         [](Tdm&) {
             // Needs no database: the price is well formed and the discount is refused while the
             // unit price is worked out.
             SaleItems::unitPrice(QStringLiteral("100,00"), kTyped);
             return QString();
         },
         ""},
        {"Caixa de O.S.", "Dinheiro R$",
         [](Tdm& d) {
             OrderReceipt::Request r;
             r.pedido = 124;
             r.dinheiroText = kTyped;
             OrderReceipt(d).FecharRecebimento(r);
             return QString();
         },
         "SELECT COUNT(*) FROM pedidospg"},
        {"Fluxo Caixa, cheque", "Valor R$",
         [](Tdm&) {
             ChequeLabels::of(kTyped, QStringLiteral("05/03/2024"), QStringLiteral("RECIFE"),
                              QString());
             return QString();
         },
         ""},
        {"NF-e", "Valor Original",
         [](Tdm&) {
             nfe::IssuingFields f = nfe::IssuingFields::nfe();
             // Two decimals in both, so that of the values set here only the invoice's original
             // value can be refused.
             f.edValorProdutos = f.edValorNota = QStringLiteral("10,00");
             f.edvlrfatura = kTyped;
             const FieldRefusal r = nfe::NfeIssue::moneyRefusal(f);
             // This refusal comes as a field and a message apart. Joining them with a bar lets one
             // comparison check both, as "Valor Original|Valor Original: '12,345' tem mais de".
             return r.field + QLatin1Char('|') + r.message;
         },
         ""},
    };
    for (const auto& s : saves) {
        SCOPED_TRACE(s.save);
        const QString stored = QLatin1String(s.stored);
        // Compared with itself later rather than with zero, because tables such as produtos may
        // already hold rows.
        const int before = stored.isEmpty() ? 0 : count(stored);
        QString expected = thirdDecimal(s.caption);
        // The one row whose result carries the field name before the bar, so its expected text
        // needs the same prefix.
        if (QLatin1String(s.save) == QLatin1String("NF-e"))
            expected.prepend(QString::fromUtf8(s.caption) + QLatin1Char('|'));
        // EXPECT rather than ASSERT, so one save that fails the check does not hide the rows after
        // it.
        EXPECT_EQ(refusal([&] { return s.run(*db); }), expected);
        if (!stored.isEmpty()) {
            EXPECT_EQ(count(stored), before) << "nothing written";
        }
    }
}

} // namespace
