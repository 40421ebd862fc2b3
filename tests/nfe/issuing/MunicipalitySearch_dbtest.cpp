// The municipality register: the lookup's search by part of a name, the
// code of a city, and the lookup window's pick written back to its opener.
#include "data/Tdm.h"
#include "nfe/issuing/MunicipalitySearch.h"
#include "nfe/issuing/TFrmMuncicipios.h"
#include "platform/db/Query.h"
#include "platform/ui/PickTarget.h"
#include "platform/ui/WindowRegistry.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::nfe;

namespace {

class Municipalities_ : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<Tdm>(test::TestDatabase::shared().settings());
        previous_ = dm;
        dm = db.get();
    }
    void TearDown() override { dm = previous_; }

    // The rows the search lists, as "code UF name".
    QStringList listed(const QString& text) {
        Query& q = db->municipios;
        MunicipalitySearch::search(q, text);
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << q.fieldByName(QStringLiteral("Codigo")).asString() + QLatin1Char(' ') +
                        q.fieldByName(QStringLiteral("UF")).asString() + QLatin1Char(' ') +
                        q.fieldByName(QStringLiteral("Municipio")).asString();
        return rows;
    }

    std::unique_ptr<Tdm> db;
    Tdm* previous_ = nullptr;
};

TEST_F(Municipalities_, TheSearchTakesTheTextLiterallyAnywhereInTheName) {
    const QStringList oeste = listed(QStringLiteral("d'oeste"));
    EXPECT_EQ(oeste.size(), 25);
    EXPECT_EQ(oeste.filter(QStringLiteral(" SP ")).size(), 7);
    EXPECT_TRUE(oeste.first().endsWith(QStringLiteral("ALTA FLORESTA D'OESTE"))); // by name

    EXPECT_EQ(listed(QStringLiteral("santa barbara d'oeste")),
              QStringList{QStringLiteral("3545803 SP SANTA BARBARA D'OESTE")});
    // Accents typed are taken off, as the register has none.
    EXPECT_EQ(listed(QStringLiteral("Santa Bárbara D'Oeste")).size(), 1);
    // Pattern characters are plain characters.
    EXPECT_TRUE(listed(QStringLiteral("%")).isEmpty());
    EXPECT_TRUE(listed(QStringLiteral("SAO_PAULO")).isEmpty());
    // An empty text keeps the last list.
    listed(QStringLiteral("d'oeste"));
    EXPECT_EQ(listed(QString()).size(), 25);
}

TEST_F(Municipalities_, TheCodeOfACityInItsState) {
    Connection& c = db->ZConnection1;
    EXPECT_EQ(MunicipalitySearch::codeOf(c, QStringLiteral("SANTA BARBARA D'OESTE"),
                                         QStringLiteral("SP")),
              QStringLiteral("3545803"));
    EXPECT_EQ(MunicipalitySearch::codeOf(c, QStringLiteral("Santa Bárbara d'Oeste"),
                                         QStringLiteral("sp")),
              QStringLiteral("3545803"));
    EXPECT_EQ(MunicipalitySearch::codeOf(c, QStringLiteral("SANTA BARBARA D'OESTE"),
                                         QStringLiteral("RJ")),
              QString());
    EXPECT_EQ(MunicipalitySearch::codeOf(c, QStringLiteral("' OR '1'='1"), QStringLiteral("SP")),
              QString());
}

TEST_F(Municipalities_, ThePickWritesTheCodeIntoTheFieldThatOpenedTheLookup) {
    QLineEdit opener;
    opener.setText(QStringLiteral("999"));
    int result = -2;
    // Search, then Enter on the first row.
    QTimer::singleShot(0, [] {
        auto* lookup = qobject_cast<TFrmMuncicipios*>(QApplication::activeModalWidget());
        ASSERT_NE(lookup, nullptr);
        lookup->edpesquisa->setText(QStringLiteral("SANTA BARBARA D'"));
        lookup->edpesquisaExit();
        lookup->DBGrid1->setFocus();
        lookup->DBGrid1Pick();
    });
    result = WindowRegistry::openLookup(QStringLiteral("TFrmMuncicipios"), nullptr,
                                        PickTarget({&opener}));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(opener.text(), QStringLiteral("3545803"));

    // Closed without a pick, the field stays as it was; the next opening
    // shows the last search.
    opener.setText(QStringLiteral("123"));
    int rows = -1;
    QTimer::singleShot(0, [&] {
        auto* lookup = qobject_cast<TFrmMuncicipios*>(QApplication::activeModalWidget());
        ASSERT_NE(lookup, nullptr);
        rows = lookup->DBGrid1->model()->rowCount();
        lookup->reject();
    });
    WindowRegistry::openLookup(QStringLiteral("TFrmMuncicipios"), nullptr, PickTarget({&opener}));
    EXPECT_EQ(opener.text(), QStringLiteral("123"));
    EXPECT_GE(rows, 1);
}

} // namespace
