// The invoice commands of the sales browser and the stock window, run by
// name through the window registry as those windows run them: the NFC-e
// sent without a window for the highlighted sale only, and the NF-e window
// shown filled from the sale.
#include "nfe/issuing/InvoiceHandOff.h"
#include "nfe/issuing/IssuingSettings.h"
#include "nfe/issuing/IssuingWindow.h"
#include "nfe/issuing/TfEnvioNfe.h"
#include "nfe/model/AccessKey.h"
#include "nfe/services/component/DanfePrinter.h"
#include "platform/ui/WindowRegistry.h"
#include "sales/SaleDiscountSpread.h"
#include "tests/nfe/issuing/IssuingFixture.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"

#include <QLineEdit>
#include <QPushButton>

using namespace qv;
using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::ScriptedDialogs;

namespace {

class NoPrinter : public DanfePrinter {
public:
    TqvTipoImpressao TipoDANFE() const override { return TqvTipoImpressao::tiNFCe; }
    void ImprimirDANFE(TNFe*) override { ++prints; }
    void ImprimirDANFEPDF(TNFe*) override {}
    int prints = 0;
};

class Commands : public ::testing::Test, public ShopDatabase {
protected:
    void SetUp() override {
        SetDataFolder(dir.path());
        // A settings file that can issue: the certificate, the CSC.
        IssuingSettings s;
        s.arquivoPFX = qv::test::TestPki::Get().PfxA;
        s.senhaPFX = QString::fromLatin1(qv::test::TestPki::Password);
        s.idToken = QStringLiteral("1");
        s.token = kCsc;
        s.pathSchemas = SchemasFolder();
        s.save(IssuingSettings::iniPath(), false);
        IssuingWindow::componentPreparation() = [this](TQvNFe& c) {
            ConfigureComponent(c, TqvModeloDF::moNFCe);
            TConfiguracoesNFe& s = c.Configuracoes();
            s.Geral().VersaoDF = TqvVersaoDF::ve400;
            s.WebServices().SetParams(ServicesIniFor(authority).split(QLatin1Char('\n')));
            s.Arquivos().SetPathSalvar(dir.filePath(QStringLiteral("docs")) + QLatin1Char('/'));
            c.SetDANFE(&printer);
        };
        WindowRegistry::registerCommand(
            QString(SaleDiscountSpread::kCommand), [this](QWidget*, const QVariantMap& a) {
                spread << a.value(QString(SaleDiscountSpread::kVendaI)).toString();
            });
    }
    void TearDown() override {
        IssuingWindow::componentPreparation() = nullptr;
        WindowRegistry::unregister(QString(SaleDiscountSpread::kCommand));
        SetDataFolder(QString());
    }

    QTemporaryDir dir;
    PinnedClock clock;
    qv::test::FakeAuthority authority;
    NoPrinter printer;
    QStringList spread;
};

TEST_F(Commands, EnviarNfceIssuesTheHighlightedSaleWithoutAWindow) {
    SaleV000123();
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) "
                       "VALUES ('V000124', 'AV', 20, 5, 'S', '2026-01-15')"));
    // The key's numeric code is drawn at random: the authority answers any
    // key of number 42 with the protocol, so the key is read from the wire.
    qv::test::CheckSettings checks;
    checks.TrustedCaPem = qv::test::TestPki::Get().CaPem;
    checks.CscByToken.insert(1, kCsc);
    authority.CheckRoute(QStringLiteral("/autorizacao"), checks,
                         qv::test::ScriptedAnswer{500, QByteArray()});
    ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Yes);
    dialogs.answerInput(std::nullopt);
    dialogs.answer(DialogResult::Ok); // the authority's refusal is shown
    EXPECT_EQ(WindowRegistry::open(QString(InvoiceHandOff::kSaleNfceSendCommand), nullptr,
                                   {{QString(InvoiceHandOff::kVendaI), QStringLiteral("V000123")},
                                    {QString(InvoiceHandOff::kCliente), QString()}}),
              WindowRegistry::OpenResult::Opened);
    EXPECT_EQ(spread, QStringList{QStringLiteral("V000123")});
    EXPECT_EQ(dialogs.shown().at(0).caption, QStringLiteral("Enviar NFC-e"));
    EXPECT_EQ(dialogs.asked().at(0).caption, QStringLiteral("Digite a última NFCe"));
    // The note went out, checked by the authority, for the sale asked.
    const auto requests = authority.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].Check.Ok())
        << requests[0].Check.Problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QString::fromUtf8(requests[0].Body).contains(QStringLiteral("<vNF>80.00</vNF>")));
    // Written before the send, whatever its outcome; nothing else is.
    EXPECT_EQ(scalar(QStringLiteral("SELECT historico FROM rastro")).toString(),
              QStringLiteral("VENDA - V000123"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ultnfce FROM parametros")).toInt(), 41);
}

// "Enviar NFC-e" of a sale whose NFC-e was denied says so and asks before
// anything: declined, nothing is asked, written or sent; accepted, the new
// note is offered the number after the denied one.
TEST_F(Commands, EnviarNfceAfterADenialSaysSoAndAsks) {
    SaleV000123();
    const QString denied = QStringLiteral("35260111222333000181650010000000421246813570");
    run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                       "chave, situacao, cstat, xmotivo, protocolo) VALUES (65, 1, 42, "
                       "'V000123', 'SV', '%1', 'denegada', 302, 'Uso Denegado: Irregularidade "
                       "fiscal do destinatário', '135260000004242')")
            .arg(denied));
    const QString told =
        QStringLiteral("A NFC-e 42 (série 1, chave ") + denied +
        QStringLiteral(") desta venda teve o uso denegado pela SEFAZ (302 - Uso Denegado: "
                       "Irregularidade fiscal do destinatário): ela não tem valor fiscal e o "
                       "número 42 fica usado.\nUma nova NFC-e recebe outro número e pode ser "
                       "denegada de novo. Enviar uma nova NFC-e?");
    const auto send = [] {
        WindowRegistry::open(QString(InvoiceHandOff::kSaleNfceSendCommand), nullptr,
                             {{QString(InvoiceHandOff::kVendaI), QStringLiteral("V000123")},
                              {QString(InvoiceHandOff::kCliente), QString()}});
    };
    {
        ScriptedDialogs dialogs;
        dialogs.answer(DialogResult::Yes);
        dialogs.answer(DialogResult::No);
        send();
        EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Confirma Operação?"), told}));
        EXPECT_TRUE(dialogs.asked().empty());
        EXPECT_TRUE(authority.Requests().empty());
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);
    }
    authority.Answer(QStringLiteral("/autorizacao"), qv::test::ScriptedAnswer{500, QByteArray()});
    ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Yes);
    dialogs.answerInput(std::nullopt);
    dialogs.answer(DialogResult::Ok); // the failed send is shown
    send();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked().at(0).defaultText, QStringLiteral("43"));
    EXPECT_EQ(authority.Requests().size(), 1u);
    EXPECT_TRUE(dialogs.allAnswersUsed()) << dialogs.texts().join('\n').toStdString();
}

TEST_F(Commands, NfeOfASaleShowsTheWindowFilled) {
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data, nf) "
                       "VALUES ('V1', 'FD', 20, 100, 'S', '2026-01-15', NULL), "
                       "('V0', 'AV', 21, 10, 'S', '2026-01-10', 57)"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES "
                       "('V1', 20, 101, '2026-01-15', 'SV', 1, 100, 100)"));
    IssuingFields seen;
    bool keyShown = true;
    QString title;
    QStringList outside{QStringLiteral("not shown")};
    auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
        seen = w->fields();
        keyShown = w->edchaveNE->isVisible();
        title = w->windowTitle();
        outside = qv::test::outsideScreen(*w);
        w->reject();
    });
    WindowRegistry::open(QString(InvoiceHandOff::kSaleNFeCommand), nullptr,
                         {{QString(InvoiceHandOff::kVendaI), QStringLiteral("V1")},
                          {QString(InvoiceHandOff::kCliente), QString()}});
    EXPECT_EQ(seen.edCfop, QStringLiteral("6102"));
    EXPECT_EQ(seen.cbPagamento, QStringLiteral("1 - À prazo"));
    EXPECT_EQ(seen.edNota, QStringLiteral("58"));
    EXPECT_EQ(seen.edValorNota, QStringLiteral("100,00"));
    EXPECT_EQ(seen.edBaseIcms, QStringLiteral("100,00"));
    EXPECT_EQ(seen.edValorIcms, QStringLiteral("18,00"));
    EXPECT_EQ(seen.edAliquota, QStringLiteral("18,00"));
    EXPECT_EQ(seen.rbCRT, 0);
    EXPECT_EQ(seen.edtEmitCNPJ, QStringLiteral("11222333000181"));
    EXPECT_FALSE(keyShown);
    // Titled for the clerk, and whole on a 1366x768 screen, title bar too.
    EXPECT_EQ(title, QStringLiteral("Emissão de NF-e"));
    EXPECT_EQ(outside, QStringList());
}

// A sale of 459,00 and 570,00 with 100,00 of discount: the window shows
// the products at 1029,00 and the note at 929,00. A "Valor Nota" typed
// apart from them is refused by "Montar/Enviar NFe" with the fields that
// disagree; nothing is held, written or sent.
TEST_F(Commands, TheNfeWindowRefusesATypedTotalItsItemsCannotMake) {
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, total, "
                       "fechada, data) VALUES ('V1', 'AV', 20, 1029, 100, 929, 'S', "
                       "'2026-01-15')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES "
                       "('V1', 20, 101, '2026-01-15', 'SV', 1, 459, 414.39), "
                       "('V1', 20, 102, '2026-01-15', 'SV', 1, 570, 514.61)"));
    ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Ok);
    QString products, note;
    auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
        products = w->edValorProdutos->text();
        note = w->edValorNota->text();
        w->edValorNota->setText(QStringLiteral("1029,00"));
        w->findChild<QPushButton*>(QStringLiteral("btMontar"))->click();
        w->reject();
    });
    WindowRegistry::open(QString(InvoiceHandOff::kSaleNFeCommand), nullptr,
                         {{QString(InvoiceHandOff::kVendaI), QStringLiteral("V1")},
                          {QString(InvoiceHandOff::kCliente), QString()}});
    EXPECT_EQ(spread, QStringList{QStringLiteral("V1")}) << "the discount spread first";
    EXPECT_EQ(products, QStringLiteral("1029,00"));
    EXPECT_EQ(note, QStringLiteral("929,00"));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "Os valores da nota não conferem com os seus itens:\n\"Valor Nota\" é "
                  "1.029,00, e a nota vale 929,00 (produtos 1.029,00 menos desconto 100,00).\n"
                  "Corrija os valores: nada foi enviado.")});
    EXPECT_TRUE(authority.Requests().empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nf")).toInt(), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT nf FROM venda")).isNull());
}

TEST_F(Commands, NfeOfAStockDocumentWithoutAClientSaysSo) {
    ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Ok);
    WindowRegistry::open(QString(InvoiceHandOff::kStockNFeCommand), nullptr,
                         {{QString(InvoiceHandOff::kDocumento), QStringLiteral("D1")},
                          {QString(InvoiceHandOff::kTipo), QStringLiteral("SD")},
                          {QString(InvoiceHandOff::kCliente), QStringLiteral("abc")}});
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Cliente não Localizado")});
}

} // namespace
