// The client listing and birthday windows: the filters typed select the rows
// the reports lay out, the month is checked, and the salesperson must exist.
#include "registries/TFrmRelCliente.h"
#include "tests/registries/RegistryFixture.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace qv;
using qv::test::RecordedReports;
using qv::test::ScriptedDialogs;

namespace {

// Fixture for the tests of both windows: it fills the tables before a window is built, and reads
// the reports back as text.
class ClientListingWindowsTest : public qv::test::RegistryFixture {
protected:
    // The four clients are chosen so that the filters tell them apart. ANA and DORA are persons
    // born in March but live in different cities, BETO was born in July and has no salesperson,
    // and CASA LTDA is a company without a birth date.
    void SetUp() override {
        RegistryFixture::SetUp();
        run(QStringLiteral("UPDATE parametros SET RazaoSocial = 'OTICA MODELO LTDA'"));
        run(QStringLiteral(
            "INSERT INTO clientes (codigo, nome, tipo, cpf, cidade, bairro, vendedor, dtnasc, "
            "endereco, fone1) VALUES "
            "(1, 'ANA', 'F', '12345678909', 'SAO LUIS', 'CENTRO', 7, '1980-03-15', 'RUA A', "
            "'9832221234'), "
            "(2, 'BETO', 'F', NULL, 'SAO LUIS', 'COHAB', NULL, '1975-07-02', NULL, NULL), "
            "(3, 'CASA LTDA', 'J', NULL, 'SAO LUIS', 'CENTRO', 7, NULL, NULL, NULL), "
            "(4, 'DORA', 'F', NULL, 'IMPERATRIZ', '', 7, '1990-03-01', NULL, NULL)"));
        // Code 7 is what the vendedor column of clients 1, 3 and 4 holds. The windows are given
        // the name JOAO, which has to lead to that code.
        run(QStringLiteral("INSERT INTO fornecedores (codigo, nome, tipo, funcao, apelido) "
                           "VALUES (7, 'JOAO', 'F', 'VENDEDOR', 'JJ')"));
    }
    // The first cell of every detail line: "0001-ANA" and so on.
    QStringList listed() const {
        // A text counts as a first cell when it is longer than five characters, has a dash at
        // index 4 and starts with a positive number: "0001-ANA" has eight characters, its dash at
        // index 4 and the number 1. A report must have been recorded before this is called.
        QStringList out;
        for (const QString& t : reports.last().layout.texts(QStringLiteral("Detail")))
            if (t.size() > 5 && t.at(4) == QLatin1Char('-') && t.left(4).toInt() > 0)
                out << t;
        return out;
    }
    // As members these two exist before the test body builds a window and outlive it.
    ScriptedDialogs dialogs;
    RecordedReports reports;
};

TEST_F(ClientListingWindowsTest, AnalyticListSelectsTheRowsOfEveryFilter) {
    TFrmRelCliente w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Cadastrais - Clientes"));
    EXPECT_EQ(w.CBBAIRRO->count(), 2); // CENTRO, COHAB: the empty district is left out
    EXPECT_EQ(w.cbvendedor->itemText(0), QStringLiteral("JOAO"));

    // The type is a radio button of the window itself, so the table can only be built once the
    // window exists.
    struct Case {
        const char* what;
        QRadioButton* type;
        const char* city;
        const char* seller;
        const char* month;
        QStringList expected;
    };
    // Three clients live in SAO LUIS, but only ANA of them was born in March. Without the city
    // DORA, born on 1 March, joins her. Clients 1, 3 and 4 belong to JOAO, and only number 3 is a
    // company.
    const Case cases[] = {
        {"everything",
         w.rbgeral,
         "",
         "",
         "",
         {"0001-ANA", "0002-BETO", "0003-CASA LTDA", "0004-DORA"}},
        {"city and month", w.rbgeral, "SAO LUIS", "", "3", {"0001-ANA"}},
        {"persons born in March", w.rbfisica, "", "", "3", {"0001-ANA", "0004-DORA"}},
        {"companies of a seller", w.rbjuridica, "", "JOAO", "", {"0003-CASA LTDA"}},
    };
    for (const Case& c : cases) {
        // The same window serves every case, so each pass sets all four filters; an empty text
        // wipes what the case before had typed.
        c.type->setChecked(true);
        w.cbcidade->setEditText(QString::fromUtf8(c.city));
        w.cbvendedor->setEditText(QString::fromUtf8(c.seller));
        w.edmes->setText(QString::fromUtf8(c.month));
        w.bt1->click();
        EXPECT_EQ(listed(), c.expected) << c.what;
    }
    // Only the last report is looked at here, so this caption depends on the JOAO case standing
    // last in the table.
    EXPECT_EQ(reports.last().caption, QStringLiteral("Relatório de Clientes - Vendedor(a): JOAO"));
    EXPECT_TRUE(reports.last().layout.texts().contains(QStringLiteral("OTICA MODELO LTDA")));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(ClientListingWindowsTest, BadMonthOrUnknownSalespersonPrintsNothing) {
    TFrmRelCliente w;
    // One answer for each of the two messages expected, given before the clicks that raise them.
    dialogs.answer(DialogResult::Ok);
    dialogs.answer(DialogResult::Ok);
    w.edmes->setText(QStringLiteral("13"));
    w.bt1->click();
    // With the month valid again, the second click can only be stopped by the salesperson.
    w.edmes->setText(QStringLiteral("3"));
    w.cbvendedor->setEditText(QStringLiteral("NINGUEM"));
    w.bt1->click();
    EXPECT_TRUE(reports.shown().empty());
    EXPECT_EQ(dialogs.texts(), (QStringList{"Mês inválido! Informe um número de 1 a 12.",
                                            "Vendedor não Cadastrado!"}));
}

TEST_F(ClientListingWindowsTest, SyntheticListAndBirthdays) {
    TFrmRelCliente w;
    w.rbsintetico->setChecked(true);
    w.rbfisica->setChecked(true);
    w.edmes->setText(QStringLiteral("3"));
    w.cbcidade->setEditText(QStringLiteral("IMPERATRIZ")); // plays no part
    w.bt1->click();
    // ANA lives in SAO LUIS, so finding her below shows that the city typed did not narrow the
    // list.
    EXPECT_EQ(reports.last().caption, QStringLiteral("Relatório de Clientes - Sintético"));
    QStringList detail = reports.last().layout.texts(QStringLiteral("Detail"));
    EXPECT_TRUE(detail.contains(QStringLiteral("ANA")));
    EXPECT_TRUE(detail.contains(QStringLiteral("DORA")));
    EXPECT_FALSE(detail.contains(QStringLiteral("BETO")));

    TFrmAnivMes b;
    b.bt1->click(); // nothing while the month is empty
    // The one report counted is still the synthetic list.
    EXPECT_EQ(reports.shown().size(), 1u);
    b.edmes->setText(QStringLiteral("7"));
    b.bt1->click();
    EXPECT_EQ(reports.last().caption, QStringLiteral("Aniversariantes do Mês: 7"));
    detail = reports.last().layout.texts(QStringLiteral("Detail"));
    EXPECT_TRUE(detail.contains(QStringLiteral("BETO")));
    EXPECT_FALSE(detail.contains(QStringLiteral("ANA")));
}

} // namespace
