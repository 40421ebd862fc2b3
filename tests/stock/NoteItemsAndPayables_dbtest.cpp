// A note's items (purchase entries with the product's stock) and its
// payable instalments.
#include "stock/NoteItems.h"
#include "stock/NotePayables.h"
#include "tests/stock/StockFixture.h"
#include "tests/support/Refusals.h"

using namespace qv;

namespace {

// Runs a supplier note's items and payable instalments against the test database. Items typed as
// texts go through NoteItems, and the tests read back the movestoque row, product 7's stock, the
// audit line and the totals. Instalments go through NotePayables and are checked in docpagar, by
// refusal text and by the next number proposed. The stock figures count on product 7 starting each
// test at 10.
class NoteItemsTest : public test::StockFixture {
protected:
    // The inner braces are the note's key (number, type, party 12), with the series left at its
    // default; the receipt date and the party's name follow. The date ends up on the stock row and
    // the name in the payables' audit line.
    LoadedNoteRef note(const QString& tipo) {
        return {{QStringLiteral("12"), tipo, 12}, QDate(2024, 3, 4), QStringLiteral("FORNEC")};
    }
    // The struct takes code, quantity, unit, price, while the parameters come as unit, quantity,
    // price. All are QString, so a swapped pair would still compile.
    static NoteItemTexts item(const QString& und, const QString& qtd, const QString& price) {
        return {QStringLiteral("7"), qtd, und, price};
    }
};

TEST_F(NoteItemsTest, AnItemInPackagesIsStoredInUnits) {
    NoteItems items(*db);
    ASSERT_TRUE(items.add(note(QStringLiteral("E")), item(QStringLiteral("CX"), QStringLiteral("2"),
                                                          QStringLiteral("24,00"))));
    QSqlQuery m = run(QStringLiteral("SELECT und, qtd, VlrUnit, VlrTotal, TipoMov, `data`, "
                                     "documento, favorecido FROM movestoque"));
    ASSERT_TRUE(m.next());
    EXPECT_EQ(m.value(0).toString(), QStringLiteral("UN"));
    // The package of product 7 holds 12 units: 2 packages become 24 units, the package price of
    // 24,00 becomes 2,00 a unit, and the total stays 2 x 24,00 = 48,00. Stock then goes from 10 to
    // 34.
    EXPECT_DOUBLE_EQ(m.value(1).toDouble(), 24);
    EXPECT_DOUBLE_EQ(m.value(2).toDouble(), 2);
    EXPECT_DOUBLE_EQ(m.value(3).toDouble(), 48);
    EXPECT_EQ(m.value(4).toString(), QStringLiteral("EC"));
    EXPECT_EQ(m.value(5).toDate(), QDate(2024, 3, 4)) << "the note's receipt date";
    EXPECT_EQ(m.value(6).toString(), QStringLiteral("12"));
    EXPECT_EQ(m.value(7).toInt(), 12);
    EXPECT_DOUBLE_EQ(stock(7), 34);
    EXPECT_EQ(audits(), QStringList{QStringLiteral("MOV. ESTOQUE/I EC LENTE A - 2")});
    const NoteItems::Totals t = items.totals(note(QStringLiteral("E")).key);
    EXPECT_EQ(NoteItems::countText(t), QStringLiteral("Itens:  1"));
    EXPECT_EQ(NoteItems::totalText(t), QStringLiteral("Total Geral R$  48,00"));
    // An empty quantity makes add return false; a typed quantity that is zero or less is refused
    // with a message instead, as the next test shows.
    EXPECT_FALSE(items.add(note(QStringLiteral("E")),
                           item(QStringLiteral("UN"), QString(), QStringLiteral("1,00"))))
        << "no quantity, nothing written";
}

// An item of no quantity, or of less, would take its packages out of
// stock as an entry: refused by "QTD", nothing written.
TEST_F(NoteItemsTest, AnItemOfNoQuantityOrLessIsRefused) {
    NoteItems items(*db);
    for (const test::TypedRefusal& refused : test::kRefusedQuantities) {
        const QString typed = QString::fromUtf8(refused.typed);
        EXPECT_EQ(test::conversionRefusal([&] {
                      items.add(note(QStringLiteral("E")),
                                item(QStringLiteral("CX"), typed, QStringLiteral("24,00")));
                  }),
                  test::quantityRefusal(QStringLiteral("QTD"), refused))
            << refused.typed;
    }
    // Checked once after the loop, so a row written by any of the refused quantities would show
    // here.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
    EXPECT_DOUBLE_EQ(stock(7), 10);
    EXPECT_TRUE(audits().isEmpty());
}

TEST_F(NoteItemsTest, AnExitNoteItemEntersAndItsDeletionTakesItOutAgain) {
    NoteItems items(*db);
    // A note of type "S" still adds to stock: 10 + 5 = 15. Units typed as "UN" are taken as they
    // are, with no package factor.
    items.add(note(QStringLiteral("S")),
              item(QStringLiteral("UN"), QStringLiteral("5"), QStringLiteral("1,00")));
    EXPECT_DOUBLE_EQ(stock(7), 15);
    items.remove(note(QStringLiteral("S")).key, 7);
    EXPECT_DOUBLE_EQ(stock(7), 10);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
    // A note left without rows totals to zero and still formats as "0,00".
    const NoteItems::Totals none = items.totals(note(QStringLiteral("S")).key);
    EXPECT_EQ(NoteItems::countText(none), QStringLiteral("Itens:  0"));
    EXPECT_EQ(NoteItems::totalText(none), QStringLiteral("Total Geral R$  0,00"));
}

TEST_F(NoteItemsTest, InstalmentsAreCheckedAndDeletedByTheirOwnKey) {
    // The instalment names an account by its chave text, and docpagar stores the codigo. Both
    // accounts exist, yet "3 DESPESAS" is refused below, so being in the table is not enough.
    run(QStringLiteral("INSERT INTO planocontas (codigo, descricao, chave) VALUES "
                       "('3', 'DESPESAS', '3 DESPESAS'), "
                       "('32101001', 'FORNECEDORES', '3.2.1.01.001 FORNECEDORES')"));
    NotePayables payables(*db);
    InstalmentTexts t{QStringLiteral("BB - BOLETO BANCÁRIO"),
                      QStringLiteral("12-001"),
                      QStringLiteral("01/03/2024"),
                      QStringLiteral("01/04/2024"),
                      QStringLiteral("BANCO"),
                      QStringLiteral("3 DESPESAS"),
                      QStringLiteral("400,00")};
    EXPECT_EQ(payables.add(note(QStringLiteral("E")), t),
              QStringLiteral("Conta inválida. Escolha outra conta"));
    InstalmentTexts missing = t;
    // A date mask with nothing typed in it counts as an empty field. This copy still has the
    // refused account, so the answer also shows that missing fields are checked before the
    // account.
    missing.vencto = QStringLiteral("  /  /    ");
    EXPECT_EQ(payables.add(note(QStringLiteral("E")), missing),
              QStringLiteral("Campos não preenchidos"));
    // A kind that is none of the list is refused by its caption, as the
    // payables window refuses it; its code alone is a kind.
    for (const char* kind : {"ZZ", "D", "DP - DUPLICATAB", "BB - BOLETO"}) {
        InstalmentTexts unknown = t;
        unknown.tipo = QString::fromUtf8(kind);
        // The account in this copy is still the refused one, so getting the kind's message means
        // the kind is checked before the account.
        EXPECT_EQ(payables.add(note(QStringLiteral("E")), unknown),
                  QStringLiteral("Tipo: Forma Pagamento Inválida"))
            << kind;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 0);

    t.plconta = QStringLiteral("3.2.1.01.001 FORNECEDORES");
    EXPECT_EQ(payables.add(note(QStringLiteral("E")), t), QString());
    EXPECT_EQ(payables.add(note(QStringLiteral("E")), t), QString()); // the same text twice
    // No ORDER BY is needed: the two rows come from the same texts, so either one satisfies the
    // checks.
    QSqlQuery p = run(QStringLiteral("SELECT fornecedor, fixa, tipo, doc, valor, plconta, "
                                     "Operador, Data_Operacao, Hora_Operacao, nf FROM docpagar"));
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.value(0).toInt(), 12);
    EXPECT_EQ(p.value(1).toString(), QStringLiteral("N"));
    EXPECT_EQ(p.value(2).toString(), QStringLiteral("BB"));
    EXPECT_EQ(p.value(3).toString(), QStringLiteral("12-001"));
    EXPECT_DOUBLE_EQ(p.value(4).toDouble(), 400);
    EXPECT_EQ(p.value(5).toString(), QStringLiteral("32101001"));
    EXPECT_EQ(p.value(6).toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(p.value(7).toDate(), kToday);
    EXPECT_EQ(p.value(8).toString(), QStringLiteral("14:30:05"));
    EXPECT_TRUE(p.value(9).isNull());
    EXPECT_EQ(audits().first(), QStringLiteral("DOC. PAGAR/I 12-001 FORNEC"));

    // The two titles differ only by cod, so loading and removing go by it; a removal by document
    // text would take both.
    const int first = scalar(QStringLiteral("SELECT MIN(cod) FROM docpagar")).toInt();
    const std::optional<LoadedNotePayable> loaded = payables.load(first);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->vencto, QStringLiteral("01/04/2024"));
    EXPECT_EQ(loaded->valor, QStringLiteral("400,00"));
    payables.remove(note(QStringLiteral("E")), first, loaded->doc, loaded->valor);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 1)
        << "the other title of the same document stays";
    EXPECT_EQ(audits().last(), QStringLiteral("DOC. PAGAR/E 12-001 FORNEC"));
}

// What the note's own tab writes, the tab shows: a payable typed there
// names the note's number ("810-001", "810/2"), as the note's list, its
// "Excluir" and its "Cancelar" read it; another number ("001", "8100-1") is
// refused on "Documento" and nothing is written. Each next instalment is
// proposed after the highest of the note's own; a note whose number no
// title can name takes none.
TEST_F(NoteItemsTest, APayableOfTheNotesTabNamesTheNotesNumber) {
    run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES ('810', 'E', "
                       "12, '1'), ('810-A', 'E', 12, '')"));
    const LoadedNoteRef n{{QStringLiteral("810"), QStringLiteral("E"), 12, QStringLiteral("1")},
                          QDate(2024, 3, 4),
                          QStringLiteral("FORNEC")};
    NotePayables payables(*db);
    EXPECT_EQ(payables.nextDocument(n.key), QStringLiteral("810-001"));
    // Only the code of the kind is given, and bank and account stay empty; the adds that succeed
    // below show that those two are optional. The loops fill in the document.
    InstalmentTexts t{QStringLiteral("BB"),         QString(), QStringLiteral("01/03/2024"),
                      QStringLiteral("01/04/2024"), QString(), QString(),
                      QStringLiteral("100,00")};
    // Containing the number is not enough: "A810" and "NF 810" do not begin with it, and in
    // "8100-1" another digit follows 810, making it a different number.
    for (const char* doc : {"001", "8100-1", "81-0", "A810", "NF 810"}) {
        t.doc = QString::fromUtf8(doc);
        EXPECT_EQ(payables.add(n, t), QStringLiteral("Documento: o título da Nota Fiscal 810 "
                                                     "começa pelo número dela, como 810-001."))
            << doc;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 0);
    EXPECT_TRUE(audits().isEmpty());

    for (const char* doc : {"810-001", "810/2"}) {
        t.doc = QString::fromUtf8(doc);
        EXPECT_EQ(payables.add(n, t), QString()) << doc;
    }
    // "810/2" belongs to the note but does not count as instalment 2, so the proposal follows
    // "810-001" and is 002, not 003.
    EXPECT_EQ(payables.nextDocument(n.key), QStringLiteral("810-002"));
    NotePayables::list(db->DocPagarGeral, n.key);
    EXPECT_EQ(db->DocPagarGeral.recordCount(), 2) << "the tab shows what it wrote";

    const LoadedNoteRef odd{{QStringLiteral("810-A"), QStringLiteral("E"), 12, QString()},
                            QDate(2024, 3, 4),
                            QStringLiteral("FORNEC")};
    EXPECT_EQ(payables.nextDocument(odd.key), QString());
    // This text does begin with the note's number, so the refusal comes from the "-" inside
    // "810-A" itself.
    t.doc = QStringLiteral("810-A-1");
    EXPECT_EQ(payables.add(odd, t),
              QStringLiteral("Documento: a Nota Fiscal 810-A não pode ter títulos, porque seu "
                             "número tem outros caracteres além de letras e dígitos."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 2);
}

// The next instalment of a note: "-" and one past the highest instalment of
// its number, three digits at least; other numbers and a remainder split
// off an instalment ("810-003/01") count for nothing.
TEST(NotePayablesNumbering, TheNextInstalmentFollowsTheHighest) {
    // In the second case 007 is the highest that counts, giving 008: "810-X" and "810-" have no
    // number, "810/12" uses the other separator, and the sign in "810-+8" keeps it from being read
    // as 8. Three digits are a minimum, so 999 goes on to 1000, and "810-2" is read as 2 and
    // followed by 003.
    const struct {
        QStringList docs;
        const char* next;
    } cases[] = {
        {{}, "810-001"},
        {{"810-001", "810-007", "810-009/01", "8100-9", "810-X", "810-", "810/12", "810-+8"},
         "810-008"},
        {{"810-999"}, "810-1000"},
        {{"810-2"}, "810-003"},
    };
    // This overload works on a plain list of documents, so the test needs neither the fixture nor
    // a database.
    for (const auto& c : cases)
        EXPECT_EQ(NotePayables::nextDocument(QStringLiteral("810"), c.docs),
                  QString::fromUtf8(c.next))
            << c.docs.join(QLatin1Char(',')).toStdString();
}

} // namespace
