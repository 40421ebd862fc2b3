// The NF-e window's ICMS, as the clerk meets it for a stock document and for
// a sale, on a shop of the Simples regime and on one of the normal regime:
// the "Produtos" tab's codes and amounts, its grid of items and the "NFe"
// tab's "Base ICMS" and "Valor ICMS" show what the note will carry, follow
// the rate the clerk types, cannot be typed into, and are what the
// authority receives.
#include "nfe/issuing/InvoiceHandOff.h"
#include "nfe/issuing/IssuingSettings.h"
#include "nfe/issuing/IssuingSettingsTabs.h"
#include "nfe/issuing/IssuingWindow.h"
#include "nfe/issuing/TfEnvioNfe.h"
#include "nfe/services/component/DanfePrinter.h"
#include "platform/locale/Clock.h"
#include "platform/ui/WindowRegistry.h"
#include "sales/SaleDiscountSpread.h"
#include "tests/nfe/issuing/IssuingFixture.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace qv;
using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::ScriptedDialogs;

namespace {

class NoPrinter : public DanfePrinter {
public:
    TqvTipoImpressao TipoDANFE() const override { return TqvTipoImpressao::tiRetrato; }
    void ImprimirDANFE(TNFe*) override {}
    void ImprimirDANFEPDF(TNFe*) override {}
};

// The boxes of the note's ICMS, by name, and the texts a window shows in
// them.
const char* const kShownBoxes[] = {"edCst",   "edBaseProduto", "edIcmsProduto",
                                   "edCSOSN", "edBaseIcms",    "edValorIcms"};

struct Shown {
    QStringList boxes; // in the order of kShownBoxes
    QList<QStringList> rows;
};

Shown shownBy(QWidget* w) {
    Shown s;
    for (const char* name : kShownBoxes) {
        auto* box = w->findChild<QLineEdit*>(QLatin1String(name));
        s.boxes << (box ? box->text() : QStringLiteral("(no box)"));
    }
    if (auto* grid = w->findChild<QTableWidget*>(QStringLiteral("tbIcms")))
        for (int row = 0; row < grid->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < grid->columnCount(); ++column)
                cells << (grid->item(row, column) ? grid->item(row, column)->text() : QString());
            s.rows << cells;
        }
    return s;
}

// What the sent note's ICMS carries, with the decimal comma of the screen:
// per item its code, base and tax; then the header's base and tax.
struct Sent {
    QList<QStringList> items;
    QString vBC, vICMS;
};

QString tag(const QString& xml, const QString& name) {
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(name));
    return re.match(xml).captured(1).replace(QLatin1Char('.'), QLatin1Char(','));
}

Sent sentIn(const QString& body) {
    Sent s;
    const QRegularExpression icms(QStringLiteral("<ICMS>(.*?)</ICMS>"));
    for (auto it = icms.globalMatch(body); it.hasNext();) {
        const QString group = it.next().captured(1);
        const QString cst = tag(group, QStringLiteral("CST"));
        s.items << QStringList{cst.isEmpty() ? tag(group, QStringLiteral("CSOSN")) : cst,
                               tag(group, QStringLiteral("vBC")),
                               tag(group, QStringLiteral("vICMS"))};
    }
    const QString totals =
        QRegularExpression(QStringLiteral("<ICMSTot>(.*?)</ICMSTot>")).match(body).captured(1);
    s.vBC = tag(totals, QStringLiteral("vBC"));
    s.vICMS = tag(totals, QStringLiteral("vICMS"));
    return s;
}

// Shows the tab of `pages` that holds `w`, as a click on its title does.
void showTabOf(QTabWidget* pages, QWidget* w) {
    for (int i = 0; i < pages->count(); ++i)
        if (pages->widget(i)->isAncestorOf(w))
            pages->setCurrentIndex(i);
}

class TaxShown : public ::testing::Test, public ShopDatabase {
protected:
    void SetUp() override {
        SetDataFolder(dir.path());
        IssuingSettings s;
        s.arquivoPFX = qv::test::TestPki::Get().PfxA;
        s.senhaPFX = QString::fromLatin1(qv::test::TestPki::Password);
        s.pathSchemas = SchemasFolder();
        s.save(IssuingSettings::iniPath(), true);
        IssuingWindow::componentPreparation() = [this](TQvNFe& c) {
            ConfigureComponent(c, TqvModeloDF::moNFe);
            TConfiguracoesNFe& s = c.Configuracoes();
            s.Geral().VersaoDF = TqvVersaoDF::ve400;
            s.WebServices().SetParams(ServicesIniFor(authority).split(QLatin1Char('\n')));
            s.Arquivos().SetPathSalvar(dir.filePath(QStringLiteral("docs")) + QLatin1Char('/'));
            c.SetDANFE(&printer);
        };
        WindowRegistry::registerCommand(QString(SaleDiscountSpread::kCommand),
                                        [](QWidget*, const QVariantMap&) {});
        // A frame at full value and two lenses whose base the state reduces
        // to 61,11 %.
        run(QStringLiteral("UPDATE produtos SET redicms = 61.11 WHERE codigo = 102"));
        AuthoriseEveryNote(authority);
    }
    void TearDown() override {
        IssuingWindow::componentPreparation() = nullptr;
        WindowRegistry::unregister(QString(SaleDiscountSpread::kCommand));
        SetDataFolder(QString());
    }

    // The document's NF-e window, opened as its window's "N.F.E." opens it.
    void openNfe(bool stockDocument) {
        if (stockDocument) {
            run(QStringLiteral(
                "INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, qtd, "
                "VlrUnit, VlrTotal, und) VALUES "
                "('D1', 21, 101, '2026-01-15', 'SB', 1, 100, 100, 'UN'), "
                "('D1', 21, 102, '2026-01-15', 'SB', 2, 12.35, 24.70, 'UN')"));
            WindowRegistry::open(
                QString(InvoiceHandOff::kStockNFeCommand), nullptr,
                {{QString(InvoiceHandOff::kDocumento), QStringLiteral("D1")},
                 {QString(InvoiceHandOff::kTipo), QStringLiteral("SB - SAÍDA POR BONIFICAÇÃO")},
                 {QString(InvoiceHandOff::kCliente), QStringLiteral("21")}});
        } else {
            run(QStringLiteral(
                "INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, total, "
                "fechada, data) VALUES ('V1', 'AV', 21, 124.70, 0, 124.70, 'S', '2026-01-15')"));
            run(QStringLiteral(
                "INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, qtd, "
                "VlrUnit, VlrTotal, und) VALUES "
                "('V1', 21, 101, '2026-01-15', 'SV', 1, 100, 100, 'UN'), "
                "('V1', 21, 102, '2026-01-15', 'SV', 2, 12.35, 24.70, 'UN')"));
            WindowRegistry::open(QString(InvoiceHandOff::kSaleNFeCommand), nullptr,
                                 {{QString(InvoiceHandOff::kVendaI), QStringLiteral("V1")},
                                  {QString(InvoiceHandOff::kCliente), QString()}});
        }
    }

    QTemporaryDir dir;
    PinnedClock clock;
    qv::test::FakeAuthority authority;
    NoPrinter printer;
};

struct Case {
    const char* name;
    const char* crt;
    bool stockDocument;
    Shown at18, at12; // opened with the shop's 18 %, then 12 % typed
};

const QStringList kFrame{QStringLiteral("1"), QStringLiteral("101 ARMAÇÃO ACETATO")};
const QStringList kLenses{QStringLiteral("2"), QStringLiteral("102 LENTE CR39")};

// Under the normal regime the frame carries CST 00 on its 100,00 and the
// lenses CST 20 on 61,11 % of their 24,70 (15,09); the tax is rounded half
// to even per item. Under the Simples regime each item carries CSOSN 102,
// with no base and no tax, and the header 0,00: the rate changes nothing.
const Shown kNormal18{{QStringLiteral("00, 20"), QStringLiteral("115,09"), QStringLiteral("20,72"),
                       QString(), QStringLiteral("115,09"), QStringLiteral("20,72")},
                      {kFrame + QStringList{QStringLiteral("00"), QStringLiteral("100,00"),
                                            QStringLiteral("18,00"), QStringLiteral("18,00")},
                       kLenses + QStringList{QStringLiteral("20"), QStringLiteral("15,09"),
                                             QStringLiteral("18,00"), QStringLiteral("2,72")}}};
const Shown kNormal12{{QStringLiteral("00, 20"), QStringLiteral("115,09"), QStringLiteral("13,81"),
                       QString(), QStringLiteral("115,09"), QStringLiteral("13,81")},
                      {kFrame + QStringList{QStringLiteral("00"), QStringLiteral("100,00"),
                                            QStringLiteral("12,00"), QStringLiteral("12,00")},
                       kLenses + QStringList{QStringLiteral("20"), QStringLiteral("15,09"),
                                             QStringLiteral("12,00"), QStringLiteral("1,81")}}};
const Shown kSimples{
    {QString(), QString(), QString(), QStringLiteral("102"), QStringLiteral("0,00"),
     QStringLiteral("0,00")},
    {kFrame + QStringList{QStringLiteral("102"), QString(), QString(), QString()},
     kLenses + QStringList{QStringLiteral("102"), QString(), QString(), QString()}}};

TEST_F(TaxShown, TheWindowShowsTheIcmsTheNoteCarriesAndSendsIt) {
    const Case cases[] = {
        {"stock document, normal regime", "3", true, kNormal18, kNormal12},
        {"sale, normal regime", "3", false, kNormal18, kNormal12},
        {"stock document, Simples", "1", true, kSimples, kSimples},
        {"sale, Simples", "1", false, kSimples, kSimples},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("DELETE FROM movestoque"));
        run(QStringLiteral("DELETE FROM venda"));
        run(QStringLiteral("DELETE FROM nf"));
        run(QStringLiteral("DELETE FROM nfe_emissao"));
        run(QStringLiteral("UPDATE parametros SET CRT = '%1'").arg(QLatin1String(c.crt)));
        ScriptedDialogs dialogs;
        Shown opened, retyped, afterSend;
        QStringList typedInto;
        auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
            qv::test::activate(*w);
            opened = shownBy(w);
            // The clerk clicks each box and types over it: nothing takes.
            for (const char* name : kShownBoxes) {
                auto* box = w->findChild<QLineEdit*>(QLatin1String(name));
                if (!box)
                    continue;
                showTabOf(w->pgConfig, box);
                const QString before = box->text();
                QTest::mouseClick(box, Qt::LeftButton);
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, QStringLiteral("100,00"));
                QTest::keyClick(box, Qt::Key_Backspace);
                if (box->text() != before || QApplication::focusWidget() == box ||
                    !box->isReadOnly())
                    typedInto << QLatin1String(name);
            }
            // The clerk types 12 over the rate and leaves it.
            showTabOf(w->pgConfig, w->edAliquota);
            QTest::mouseClick(w->edAliquota, Qt::LeftButton);
            QTest::keyClick(w->edAliquota, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(w->edAliquota, QStringLiteral("12"));
            QTest::keyClick(w->edAliquota, Qt::Key_Tab);
            retyped = shownBy(w);
            QTest::mouseClick(w->btMontar, Qt::LeftButton);
            afterSend = shownBy(w);
            w->reject();
        });
        openNfe(c.stockDocument);
        EXPECT_EQ(opened.boxes, c.at18.boxes);
        EXPECT_EQ(opened.rows, c.at18.rows);
        EXPECT_EQ(typedInto, QStringList());
        EXPECT_EQ(retyped.boxes, c.at12.boxes);
        EXPECT_EQ(retyped.rows, c.at12.rows);
        EXPECT_EQ(afterSend.boxes, c.at12.boxes) << "sending shows what was sent";

        // The authority received what the window showed at the click.
        EXPECT_EQ(scalar(QStringLiteral("SELECT situacao FROM nfe_emissao")).toString(),
                  QStringLiteral("autorizada"))
            << dialogs.texts().join('\n').toStdString();
        const qv::test::RecordedRequest* note = nullptr;
        const auto requests = authority.Requests();
        for (const auto& r : requests)
            if (r.Path == "/autorizacao")
                note = &r;
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->Check.Ok()) << note->Check.Problems.join(QLatin1Char('\n')).toStdString();
        const Sent sent = sentIn(QString::fromUtf8(note->Body));
        QList<QStringList> shownItems;
        for (const QStringList& row : retyped.rows)
            shownItems << QStringList{row.value(2), row.value(3), row.value(5)};
        EXPECT_EQ(sent.items, shownItems);
        EXPECT_EQ(sent.vBC, retyped.boxes.value(4));
        EXPECT_EQ(sent.vICMS, retyped.boxes.value(5));
    }
}

// A rate that is no number shows no tax, is refused where it was typed with
// the clerk put back on it, and sends nothing.
TEST_F(TaxShown, ARateThatIsNoNumberShowsNoTaxAndIsRefusedOnItsField) {
    ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Ok); // the rate's refusal on leaving it
    dialogs.answer(DialogResult::Ok); // and at "Montar/Enviar NFe"
    Shown typed;
    bool backOnRate = false;
    auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
        qv::test::activate(*w);
        showTabOf(w->pgConfig, w->edAliquota);
        QTest::mouseClick(w->edAliquota, Qt::LeftButton);
        QTest::keyClick(w->edAliquota, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->edAliquota, QStringLiteral("12,x"));
        QTest::keyClick(w->edAliquota, Qt::Key_Tab);
        QApplication::processEvents();
        backOnRate = QApplication::focusWidget() == w->edAliquota;
        typed = shownBy(w);
        w->btMontar->click();
        w->reject();
    });
    openNfe(true);
    const QString refusal =
        QStringLiteral("Alíquota: '12,x' não é um número válido (use o formato 1.234,56)");
    EXPECT_EQ(dialogs.texts(), (QStringList{refusal, refusal}));
    EXPECT_TRUE(backOnRate);
    EXPECT_EQ(typed.boxes, QStringList(6, QString()));
    EXPECT_TRUE(typed.rows.isEmpty());
    EXPECT_TRUE(authority.Requests().empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), 0);
}

// "Regime" chosen by the clerk shows at once the ICMS the note carries
// under it: the Simples regime's CSOSN with no amounts, then back under the
// normal regime the codes, bases and taxes of the shop's rate.
TEST_F(TaxShown, ChangingTheRegimeShowsTheIcmsOfTheRegimeChosen) {
    run(QStringLiteral("UPDATE parametros SET CRT = '3'"));
    ScriptedDialogs dialogs;
    Shown opened, simples, normal;
    auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
        qv::test::activate(*w);
        opened = shownBy(w);
        for (const auto& [item, shown] : {std::pair{1, &simples}, std::pair{0, &normal}}) {
            QRadioButton* regime = w->settings->rbCRT->item(item);
            showTabOf(w->pgConfig, regime);
            regime->setFocus();
            QTest::keyClick(regime, Qt::Key_Space);
            EXPECT_TRUE(regime->isChecked());
            *shown = shownBy(w);
        }
        w->reject();
    });
    openNfe(false);
    EXPECT_EQ(opened.boxes, kNormal18.boxes);
    EXPECT_EQ(simples.boxes, kSimples.boxes);
    EXPECT_EQ(simples.rows, kSimples.rows);
    EXPECT_EQ(normal.boxes, kNormal18.boxes);
    EXPECT_EQ(normal.rows, kNormal18.rows);
}

// The window works on the items of its document as the hand-off read them
// when it opened: showing it and typing rates read nothing more (a change
// made meanwhile to the document shows nowhere), and "Montar/Enviar NFe"
// reads them again and shows the tax of what it builds.
TEST_F(TaxShown, TheRateIsWorkedOnTheItemsReadWhenTheWindowOpened) {
    run(QStringLiteral("UPDATE parametros SET CRT = '3'"));
    run(QStringLiteral(
        "INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, total, fechada, "
        "data) VALUES ('V1', 'AV', 21, 124.70, 0, 124.70, 'S', '2026-01-15')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal, und) VALUES "
                       "('V1', 21, 101, '2026-01-15', 'SV', 1, 100, 100, 'UN'), "
                       "('V1', 21, 102, '2026-01-15', 'SV', 2, 12.35, 24.70, 'UN')"));
    TfEnvioNfe w;
    w.setFields(InvoiceHandOff::saleNfe(connection(), QStringLiteral("V1")));
    // The frame's exit changed after the hand-off read it.
    run(QStringLiteral("UPDATE movestoque SET VlrUnit = 200, VlrTotal = 200 WHERE produto = 101"));
    qv::test::activate(w);
    const Shown opened = shownBy(&w);
    showTabOf(w.pgConfig, w.edAliquota);
    QTest::mouseClick(w.edAliquota, Qt::LeftButton);
    QTest::keyClick(w.edAliquota, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.edAliquota, QStringLiteral("12"));
    const Shown retyped = shownBy(&w);
    EXPECT_EQ(opened.boxes, kNormal18.boxes);
    EXPECT_EQ(opened.rows, kNormal18.rows);
    EXPECT_EQ(retyped.boxes, kNormal12.boxes);
    EXPECT_EQ(retyped.rows, kNormal12.rows);

    // The send reads the document as it is now: its totals no longer match
    // what the window proposed, and the refusal says so.
    ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Ok);
    w.btMontar->click();
    const Shown sent = shownBy(&w);
    EXPECT_EQ(sent.rows.value(0),
              (kFrame + QStringList{QStringLiteral("00"), QStringLiteral("200,00"),
                                    QStringLiteral("12,00"), QStringLiteral("24,00")}));
    EXPECT_EQ(sent.boxes.value(4), QStringLiteral("215,09"));
    EXPECT_TRUE(authority.Requests().empty());
    w.reject();
}

} // namespace
