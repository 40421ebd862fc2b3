// The client listings' rows: every filled condition applies together, the
// month is checked, and the choice lists are read once each.
#include "platform/db/Query.h"
#include "registries/ClientListing.h"
#include "tests/registries/RegistryFixture.h"

using namespace qv;
using Filter = qv::ClientListingFilter;

namespace {

// Fixture for the listing queries without any window: a filter is turned into a
// ClientListingQuery, which is run against five known clients.
class ClientListingTest : public qv::test::RegistryFixture {
protected:
    // The rows overlap on purpose: SAO LUIS, CENTRO, salesperson 7 and March are each shared by
    // more than one client, so a single condition seldom gives the same list as a combination. EDU
    // has an empty city and district and no salesperson, and CASA LTDA has no birth date.
    void SetUp() override {
        RegistryFixture::SetUp();
        // name, tipo, city, district, salesperson, birth date
        const QVariantList rows[] = {
            {"ANA", "F", "SAO LUIS", "CENTRO", 7, QDate(1980, 3, 15)},
            {"BETO", "F", "SAO LUIS", "COHAB", 8, QDate(1975, 7, 2)},
            {"CASA LTDA", "J", "SAO LUIS", "CENTRO", 7, QVariant()},
            {"DORA", "F", "IMPERATRIZ", "CENTRO", 7, QDate(1990, 3, 1)},
            {"EDU", "F", "", "", QVariant(), QDate(2001, 12, 31)},
        };
        for (const QVariantList& r : rows)
            run(QStringLiteral("INSERT INTO clientes (nome, tipo, cidade, bairro, vendedor, "
                               "dtnasc) VALUES (?, ?, ?, ?, ?, ?)"),
                r);
    }
    // Runs the query and returns the names in the order of its rows. QStringList compares position
    // by position, so every expected list checks the sorting as well as the selection.
    QStringList names(const ClientListingQuery& q) {
        QStringList out;
        Query rows(db->ZConnection1);
        ClientListing::open(rows, q);
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.fieldByName(QStringLiteral("nome")).asString();
        return out;
    }
};

TEST_F(ClientListingTest, AnalyticListAppliesEveryFilledCondition) {
    struct Case {
        const char* what;
        Filter filter;
        QStringList expected;
    };
    // Builds a filter from plain values: an empty text or {} leaves that condition out. The name
    // goes along with the code because the title is made with the name while the rows are found by
    // the code.
    auto f = [](Filter::PersonType type, const char* city, const char* district,
                std::optional<int> seller, std::optional<int> month) {
        Filter x;
        x.type = type;
        x.city = QString::fromUtf8(city);
        x.district = QString::fromUtf8(district);
        x.salesperson = seller;
        x.salespersonName = seller ? QStringLiteral("JOAO") : QString();
        x.month = month;
        return x;
    };
    using T = Filter::PersonType;
    // Worked through for "all and month": SAO LUIS, CENTRO and salesperson 7 leave ANA and CASA
    // LTDA; ANA was born in March and the company has no date, so month 7 leaves nobody.
    const Case cases[] = {
        {"nothing", f(T::Geral, "", "", {}, {}), {"ANA", "BETO", "CASA LTDA", "DORA", "EDU"}},
        {"month", f(T::Geral, "", "", {}, 3), {"ANA", "DORA"}},
        {"city and month", f(T::Geral, "SAO LUIS", "", {}, 3), {"ANA"}},
        {"persons, month", f(T::Fisica, "", "", {}, 3), {"ANA", "DORA"}},
        {"companies, city", f(T::Juridica, "SAO LUIS", "", {}, {}), {"CASA LTDA"}},
        {"district and seller", f(T::Geral, "", "CENTRO", 7, {}), {"ANA", "CASA LTDA", "DORA"}},
        // Neither condition alone gives this: COHAB is BETO's, seller 7 is not.
        {"district and another's seller", f(T::Geral, "", "COHAB", 7, {}), {}},
        {"all three, persons", f(T::Fisica, "SAO LUIS", "CENTRO", 7, {}), {"ANA"}},
        {"all and month", f(T::Geral, "SAO LUIS", "CENTRO", 7, 7), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(ClientListing::analytic(c.filter)), c.expected) << c.what;
}

TEST_F(ClientListingTest, TitleGroupingAndOrder) {
    // Only the grouping is set, and all five clients come back, so the defaults of the filter
    // select everybody.
    Filter f;
    f.breakBy = Filter::BreakBy::Bairro;
    ClientListingQuery q = ClientListing::analytic(f);
    EXPECT_EQ(q.title, QStringLiteral("Relatório de Clientes - Analítico"));
    EXPECT_EQ(q.groupCaption, QStringLiteral("BAIRRO:"));
    // Rows come by district: EDU's empty one sorts first, then CENTRO with ANA, CASA LTDA and
    // DORA, then COHAB with BETO.
    EXPECT_EQ(names(q), (QStringList{"EDU", "ANA", "CASA LTDA", "DORA", "BETO"}));

    // The same filter is carried on with the grouping replaced, now narrowed to the persons of
    // salesperson 7.
    f.breakBy = Filter::BreakBy::Cidade;
    f.type = Filter::PersonType::Fisica;
    f.salesperson = 7;
    f.salespersonName = QStringLiteral("JOAO");
    q = ClientListing::analytic(f);
    EXPECT_EQ(q.title, QStringLiteral("Relatório de Clientes - Analítico"))
        << "persons: the salesperson does not name the title";
    EXPECT_EQ(q.groupColumn, QStringLiteral("cidade"));
    // ANA and DORA remain. IMPERATRIZ sorts before SAO LUIS, so DORA comes first although ANA
    // precedes her by name.
    EXPECT_EQ(names(q), (QStringList{"DORA", "ANA"}));

    // Which filters put the salesperson into the title.
    using T = Filter::PersonType;
    // The salesperson is set in every row, so only type, city, district and month decide. For
    // Geral a city keeps the name in the title, while a district without a city, or a month, drops
    // it; for Juridica the city already drops it.
    const struct {
        T type;
        const char* city;
        const char* district;
        std::optional<int> month;
        bool named;
    } titles[] = {
        {T::Geral, "", "", {}, true},
        {T::Geral, "SAO LUIS", "", {}, true},
        {T::Geral, "SAO LUIS", "CENTRO", {}, true},
        {T::Geral, "", "CENTRO", {}, false},
        {T::Geral, "", "", 3, false},
        {T::Juridica, "", "", {}, true},
        {T::Juridica, "SAO LUIS", "", {}, false},
        {T::Fisica, "", "", {}, false},
    };
    for (const auto& t : titles) {
        // A new filter for each row, so that no condition is left over from the row before.
        Filter g;
        g.type = t.type;
        g.city = QString::fromLatin1(t.city);
        g.district = QString::fromLatin1(t.district);
        g.month = t.month;
        g.salesperson = 7;
        g.salespersonName = QStringLiteral("JOAO");
        EXPECT_EQ(ClientListing::analytic(g).title.endsWith(QLatin1String("JOAO")), t.named)
            << int(t.type) << t.city << t.district;
    }
}

TEST_F(ClientListingTest, SyntheticAndBirthdayLists) {
    // ANA lives in SAO LUIS and is still expected. CASA LTDA drops out as a company, BETO and EDU
    // by their months.
    Filter f;
    f.type = Filter::PersonType::Fisica;
    f.month = 3;
    f.city = QStringLiteral("IMPERATRIZ"); // plays no part here
    EXPECT_EQ(names(ClientListing::synthetic(f)), (QStringList{"ANA", "DORA"}));
    // December covers a month of two digits; EDU's birthday is its last day, the 31st.
    const ClientListingQuery b = ClientListing::birthdays(12);
    EXPECT_EQ(b.title, QStringLiteral("Aniversariantes do Mês: 12"));
    EXPECT_EQ(names(b), QStringList{"EDU"});
}

// An empty text and a wrong one both give no month, so the result alone cannot tell "no condition"
// from "refused"; a caller has to look at the flag. Blanks around the number are accepted,
// anything else beside it is not.
TEST_F(ClientListingTest, MonthIsAWholeNumberFromOneToTwelve) {
    const struct {
        const char* typed;
        bool valid;
        std::optional<int> month;
    } cases[] = {{"", true, {}},    {" 3 ", true, 3},  {"12", true, 12},  {"0", false, {}},
                 {"13", false, {}}, {"3)", false, {}}, {"-1", false, {}}, {"1 or 1=1", false, {}}};
    for (const auto& c : cases) {
        // Starts as false, so the valid cases pass only if parseMonth sets it.
        bool valid = false;
        EXPECT_EQ(ClientListing::parseMonth(QString::fromUtf8(c.typed), &valid), c.month)
            << c.typed;
        EXPECT_EQ(valid, c.valid) << c.typed;
    }
}

TEST_F(ClientListingTest, ChoiceListsAreDistinctAndSalespeopleAreEmployeesWithANickname) {
    ClientListing listing(*db);
    // ANA's row brings SAO LUIS and DORA's IMPERATRIZ, which is not alphabetical order. EDU's
    // empty city and district give no entry.
    EXPECT_EQ(listing.cities(), (QStringList{"SAO LUIS", "IMPERATRIZ"})) << "in the order met";
    EXPECT_EQ(listing.districts(), (QStringList{"CENTRO", "COHAB"}));

    // Written before the first call of salespeople(), since the lists are read once. JOAO
    // qualifies as type F with a nickname and LIA as type V without one; the third row is F with
    // an empty nickname and the fourth is J, whose nickname does not help.
    run(QStringLiteral("INSERT INTO fornecedores (codigo, nome, tipo, funcao, apelido) VALUES "
                       "(7, 'JOAO', 'F', 'VENDEDOR', 'JJ'), (8, 'LIA', 'V', NULL, NULL), "
                       "(9, 'CAIXA SEM APELIDO', 'F', 'CAIXA', ''), "
                       "(10, 'DISTRIBUIDORA', 'J', NULL, 'DIST')"));
    EXPECT_EQ(listing.salespeople(), (QStringList{"JOAO", "LIA"}));
    EXPECT_EQ(listing.salespersonCode(QStringLiteral("LIA")), 8);
    // The row exists in fornecedores, but a name outside the salespeople has no code.
    EXPECT_EQ(listing.salespersonCode(QStringLiteral("DISTRIBUIDORA")), std::nullopt);
}

} // namespace
