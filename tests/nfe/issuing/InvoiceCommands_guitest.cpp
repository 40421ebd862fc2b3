// The invoice commands of the sales browser and the stock window, run by
// name through the window registry as those windows run them: the NFC-e
// sent without a window for the highlighted sale only, and the NF-e window
// shown filled from the sale.
#include "nfe/issuing/InvoiceHandOff.h"
#include "nfe/issuing/IssuingSettings.h"
#include "nfe/issuing/IssuingWindow.h"
#include "nfe/issuing/TfEnvioNfe.h"
#include "nfe/model/AccessKey.h"
#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/PrintDescriptions.h"
#include "nfe/services/component/DanfePrinter.h"
#include "platform/core/AppError.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/WindowRegistry.h"
#include "sales/SaleDiscountSpread.h"
#include "tests/nfe/issuing/IssuingFixture.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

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

// The texts of a grid's rows, cell by cell.
QList<QStringList> gridRows(const QTableWidget* grid) {
    QList<QStringList> rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->columnCount(); ++column)
            cells << (grid->item(row, column) ? grid->item(row, column)->text() : QString());
        rows << cells;
    }
    return rows;
}

// Whether `field` shows when its tab is the one shown.
bool shownOnItsTab(const QWidget* field) {
    return field->isVisibleTo(field->parentWidget());
}

// The payments a sent note declares, as the window writes them: each form
// by its code and name, and its amount with the decimal comma.
QList<QStringList> sentPayments(const QString& wire) {
    QList<QStringList> payments;
    const QRegularExpression pay(QStringLiteral(
        "<detPag>(?:<indPag>\\d</indPag>)?<tPag>(\\d\\d)</tPag><vPag>([0-9.]+)</vPag>"));
    for (auto it = pay.globalMatch(wire); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        bool ok = false;
        const TqvTPag form = TextToTPag(ok, m.captured(1));
        payments << QStringList{m.captured(1) + QStringLiteral(" - ") +
                                    TPagToDescription(form, QString()),
                                FormatMoney(m.captured(2).toDouble())};
    }
    return payments;
}

// The instalments the hand-off window lists: "number date value" each.
// The stock window's "N.F.E." of document `documento`, as its button opens it.
void openStockNfe(const QString& documento, const QString& tipo, const QString& cliente) {
    WindowRegistry::open(QString(InvoiceHandOff::kStockNFeCommand), nullptr,
                         {{QString(InvoiceHandOff::kDocumento), documento},
                          {QString(InvoiceHandOff::kTipo), tipo},
                          {QString(InvoiceHandOff::kCliente), cliente}});
}

QStringList instalments(TfEnvioNfe* w) {
    QStringList rows;
    for (int row = 0; row < w->tbParcelas->rowCount(); ++row)
        rows << w->tbParcelas->item(row, 0)->text() + QLatin1Char(' ') +
                    w->tbParcelas->item(row, 1)->text() + QLatin1Char(' ') +
                    w->tbParcelas->item(row, 2)->text();
    return rows;
}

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

// A sale given away whole (10,00 less 10,00 of discount) has no item of a
// value, and a note carries only those: "N.F.E." and "Enviar NFC-e" say so
// in the clerk's words, before the discount is spread, a window or a box
// is shown, anything is written or anything sent.
TEST_F(Commands, ASaleOfNothingHasNoNoteAndIsToldWhy) {
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, total, "
                       "fechada, data) VALUES ('V1', 'AV', 20, 10, 10, 0, 'S', '2026-01-15')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES "
                       "('V1', 20, 101, '2026-01-15', 'SV', 1, 10, 10)"));
    const struct {
        QLatin1StringView command;
        const char* model;
    } commands[] = {{InvoiceHandOff::kSaleNFeCommand, "NF-e"},
                    {InvoiceHandOff::kSaleNfceSendCommand, "NFC-e"}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.model);
        ScriptedDialogs dialogs;
        dialogs.answer(DialogResult::Ok);
        bool windowShown = false;
        auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
            windowShown = true;
            w->reject();
        });
        WindowRegistry::open(QString(c.command), nullptr,
                             {{QString(InvoiceHandOff::kVendaI), QStringLiteral("V1")},
                              {QString(InvoiceHandOff::kCliente), QString()}});
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("A venda V1 tem valor 0,00: a %1 leva só itens de "
                                             "valor acima de zero, e nenhum item desta venda tem "
                                             "valor. Nada foi montado nem enviado.")
                                  .arg(QLatin1String(c.model))});
        EXPECT_FALSE(windowShown);
        EXPECT_TRUE(dialogs.asked().empty());
        EXPECT_TRUE(spread.isEmpty());
        EXPECT_TRUE(authority.Requests().empty());
        for (const char* table : {"rastro", "nfe_emissao", "nf"})
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt(), 0)
                << table;
    }
}

// A cancelled sale has no note, and a sale whose note of the other model
// is authorised (or sent and never answered) has that one: "N.F.E." and "Enviar NFC-e" say why
// before the discount is spread, a window or a box is shown ("Confirma Operação?" included),
// anything is written or anything sent.
TEST_F(Commands, ASaleWithoutANoteToIssueIsToldWhyBeforeAnyBox) {
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, total, "
                       "fechada, data) VALUES ('V1', 'AV', 20, 50, 0, 50, 'S', '2026-01-15')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES "
                       "('V1', 20, 101, '2026-01-15', 'SV', 1, 50, 50)"));
    const QString nfceKey = QStringLiteral("35261211222333000181650010000000441000000446");
    const QString nfeKey = QStringLiteral("35261211222333000181550010000000741000000747");
    const QString cancelled = QStringLiteral("A venda V1 está cancelada: uma venda cancelada não "
                                             "tem nota fiscal. Nada foi montado nem enviado.");
    const QString oneNote = QStringLiteral("A venda V1 já tem a %1 %2 (série 1, chave %3), "
                                           "autorizada (protocolo 135260000000001): uma venda "
                                           "tem uma só nota fiscal. Para emitir a %4, cancele "
                                           "antes a %1 (evento de cancelamento). Nada foi "
                                           "enviado.");
    const struct {
        const char* name;
        QString setUp;
        QVariantList values;
        QLatin1StringView command;
        QString said;
    } cases[] = {
        {"cancelada, N.F.E.",
         QStringLiteral("UPDATE venda SET fechada = 'C'"),
         {},
         InvoiceHandOff::kSaleNFeCommand,
         cancelled},
        {"cancelada, Enviar NFC-e",
         QStringLiteral("UPDATE venda SET fechada = 'C'"),
         {},
         InvoiceHandOff::kSaleNfceSendCommand,
         cancelled},
        {"NFC-e autorizada, N.F.E.",
         QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                        "chave, situacao, protocolo) VALUES (65, 1, 44, 'V1', 'SV', ?, "
                        "'autorizada', '135260000000001')"),
         {nfceKey},
         InvoiceHandOff::kSaleNFeCommand,
         oneNote.arg(QStringLiteral("NFC-e")).arg(44).arg(nfceKey, QStringLiteral("NF-e"))},
        {"NF-e autorizada, Enviar NFC-e",
         QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                        "chave, situacao, protocolo) VALUES (55, 1, 74, 'V1', 'SV', ?, "
                        "'autorizada', '135260000000001')"),
         {nfeKey},
         InvoiceHandOff::kSaleNfceSendCommand,
         oneNote.arg(QStringLiteral("NF-e")).arg(74).arg(nfeKey, QStringLiteral("NFC-e"))},
        // Never answered, it has no protocol to cancel with yet.
        {"NFC-e sem resposta, N.F.E.",
         QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                        "chave, situacao) VALUES (65, 1, 44, 'V1', 'SV', ?, 'sem resposta')"),
         {nfceKey},
         InvoiceHandOff::kSaleNFeCommand,
         QStringLiteral("A venda V1 já tem a NFC-e 44 (série 1, chave %1), enviada e ainda sem "
                        "resposta da SEFAZ: uma venda tem uma só nota fiscal. Use \"Enviar "
                        "NFC-e\" de novo na Consulta de Vendas: ele consulta essa NFC-e na SEFAZ "
                        "antes de qualquer novo envio. Se a SEFAZ a autorizou, cancele-a (evento "
                        "de cancelamento) antes de emitir a NF-e; se a rejeitou, a NF-e pode ser "
                        "emitida. Nada foi enviado.")
             .arg(nfceKey)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("UPDATE venda SET fechada = 'S'"));
        run(QStringLiteral("DELETE FROM nfe_emissao"));
        connection().run(c.setUp, c.values);
        const int notes = scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt();
        ScriptedDialogs dialogs;
        dialogs.answer(DialogResult::Ok);
        bool windowShown = false;
        auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
            windowShown = true;
            w->reject();
        });
        WindowRegistry::open(QString(c.command), nullptr,
                             {{QString(InvoiceHandOff::kVendaI), QStringLiteral("V1")},
                              {QString(InvoiceHandOff::kCliente), QString()}});
        EXPECT_EQ(dialogs.texts(), QStringList{c.said});
        EXPECT_FALSE(windowShown);
        EXPECT_TRUE(dialogs.asked().empty());
        EXPECT_TRUE(spread.isEmpty());
        EXPECT_TRUE(authority.Requests().empty());
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), notes);
    }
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

// A sale of 929,00 in three titles through "N.F.E.": the window shows the
// instalments, and "Montar/Enviar NFe" bills each as a duplicate; the
// authority, which checks that they make the invoice and that the payment
// makes the note, authorises it.
TEST_F(Commands, ASaleInThreeTitlesGoesThroughNfeBilledAsSold) {
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, total, "
                       "fechada, data) VALUES ('V1', 'FD', 21, 929, 0, 929, 'S', '2026-01-15')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES "
                       "('V1', 21, 101, '2026-01-15', 'SV', 1, 929, 929)"));
    run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                       "liquido) VALUES "
                       "(21, 'FD', 'V1-1', '2026-01-15', '2026-02-14', 309.67, 309.67), "
                       "(21, 'FD', 'V1-2', '2026-01-15', '2026-03-16', 309.67, 309.67), "
                       "(21, 'FD', 'V1-3', '2026-01-15', '2026-04-15', 309.66, 309.66)"));
    AuthoriseEveryNote(authority);
    ScriptedDialogs dialogs;
    QStringList rows;
    auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
        rows = instalments(w);
        w->btMontar->click();
        w->reject();
    });
    WindowRegistry::open(QString(InvoiceHandOff::kSaleNFeCommand), nullptr,
                         {{QString(InvoiceHandOff::kVendaI), QStringLiteral("V1")},
                          {QString(InvoiceHandOff::kCliente), QString()}});
    EXPECT_EQ(rows, (QStringList{QStringLiteral("001 14/02/2026 309,67"),
                                 QStringLiteral("002 16/03/2026 309,67"),
                                 QStringLiteral("003 15/04/2026 309,66")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT situacao FROM nfe_emissao")).toString(),
              QStringLiteral("autorizada"))
        << dialogs.texts().join('\n').toStdString();
    const auto requests = authority.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests[0].Check.Ok())
        << requests[0].Check.Problems.join(QLatin1Char('\n')).toStdString();
    const QString wire = QString::fromUtf8(requests[0].Body);
    EXPECT_EQ(wire.count(QStringLiteral("<dup>")), 3);
    EXPECT_TRUE(wire.contains(QStringLiteral("<vLiq>929.00</vLiq>")));
    EXPECT_TRUE(wire.contains(QStringLiteral("<tPag>05</tPag><vPag>929.00</vPag>")));
}

// The stock window's "N.F.E." of a sale's exits is the sale's own: a sale
// on two promissory notes gets the sales window's hand-off (its discount spread, the note on term),
// goes out declaring how it was paid and billing its two titles as duplicates, and the authority
// authorises it. The stock document's hand-off refuses such a document naming the sales window; a
// document of no sale's number keeps "2 - Outros" (below).
TEST_F(Commands, AStockWindowsNfeOfASalesExitsIsTheSalesNote) {
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, total, "
                       "fechada, data) VALUES ('V12', 'NP', 21, 929, 0, 929, 'S', '2026-01-15')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal, und) VALUES "
                       "('V12', 21, 101, '2026-01-15', 'SV', 1, 929, 929, 'UN')"));
    run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                       "liquido) VALUES "
                       "(21, 'NP', 'V12-1', '2026-01-15', '2026-02-14', 464.50, 464.50), "
                       "(21, 'NP', 'V12-2', '2026-01-15', '2026-03-16', 464.50, 464.50)"));
    AuthoriseEveryNote(authority);
    try {
        InvoiceHandOff::stockNfe(connection(), QStringLiteral("V12"),
                                 QStringLiteral("SV - SAÍDA POR VENDA"), QStringLiteral("21"));
        ADD_FAILURE() << "a sale's exits handed off as a stock document";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O documento V12 é a saída da venda V12: a NF-e da "
                                              "venda declara os seus pagamentos e duplicatas, e é "
                                              "emitida pelo \"N.F.E.\" da janela de vendas. Nada "
                                              "foi montado nem enviado."));
    }
    ScriptedDialogs dialogs;
    QString proposed;
    QStringList rows;
    auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
        proposed = w->cbPagamento->currentText();
        rows = instalments(w);
        w->btMontar->click();
        w->reject();
    });
    openStockNfe(QStringLiteral("V12"), QStringLiteral("SV - SAÍDA POR VENDA"),
                 QStringLiteral("21"));
    EXPECT_EQ(spread, QStringList{QStringLiteral("V12")});
    EXPECT_EQ(proposed, QStringLiteral("1 - À prazo"));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("001 14/02/2026 464,50"),
                                 QStringLiteral("002 16/03/2026 464,50")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT_WS(':', documento, tipomov, cliente, situacao) "
                                    "FROM nfe_emissao"))
                  .toString(),
              QStringLiteral("V12:SV:21:autorizada"))
        << dialogs.texts().join('\n').toStdString();
    const auto requests = authority.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests[0].Check.Ok())
        << requests[0].Check.Problems.join(QLatin1Char('\n')).toStdString();
    const QString wire = QString::fromUtf8(requests[0].Body);
    EXPECT_EQ(sentPayments(wire), (QList<QStringList>{{QStringLiteral("05 - Crédito Loja"),
                                                       QStringLiteral("929,00")}}));
    EXPECT_EQ(wire.count(QStringLiteral("<dup>")), 2);
    EXPECT_TRUE(wire.contains(QStringLiteral("<vOrig>929.00</vOrig><vDesc>0.00</vDesc>"
                                             "<vLiq>929.00</vLiq>")));
}

// A credit card sale of 929,00 in three, its titles owed by the card
// operator, through "N.F.E.": the window lists no instalment, shows the
// note paid by credit card in place of "Pagamento" (a key on that box
// changes nothing), and the note goes out paid by credit card with no
// bill: the operator's titles, worth its net, are never the buyer's
// duplicates.
TEST_F(Commands, ACardSaleGoesThroughNfePaidByCardWhateverThePaymentChosen) {
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, cpf, nome, cidade, estado, dias, "
                       "perc) VALUES (12, 'J', '04712500000107', 'REDE DE CARTOES', 'SAO PAULO', "
                       "'SP', 30, 3)"));
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, total, "
                       "fechada, data) VALUES ('V1', 'CC', 21, 929, 0, 929, 'S', '2026-01-15')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES "
                       "('V1', 21, 101, '2026-01-15', 'SV', 1, 929, 929)"));
    run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                       "liquido) VALUES "
                       "(12, 'CC', 'V1-1', '2026-01-15', '2026-02-14', 309.67, 300.38), "
                       "(12, 'CC', 'V1-2', '2026-01-15', '2026-03-16', 309.67, 300.38), "
                       "(12, 'CC', 'V1-3', '2026-01-15', '2026-04-15', 309.66, 300.37)"));
    AuthoriseEveryNote(authority);
    ScriptedDialogs dialogs;
    int rows = -1;
    QString proposed, chosen;
    QList<QStringList> payments;
    bool choice = true;
    auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
        rows = w->tbParcelas->rowCount();
        payments = gridRows(w->tbPagamentos);
        choice = shownOnItsTab(w->cbPagamento);
        proposed = w->cbPagamento->currentText();
        w->cbPagamento->setFocus();
        QTest::keyClick(w->cbPagamento, Qt::Key_Down);
        chosen = w->cbPagamento->currentText();
        w->btMontar->click();
        w->reject();
    });
    WindowRegistry::open(QString(InvoiceHandOff::kSaleNFeCommand), nullptr,
                         {{QString(InvoiceHandOff::kVendaI), QStringLiteral("V1")},
                          {QString(InvoiceHandOff::kCliente), QString()}});
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(payments, (QList<QStringList>{
                            {QStringLiteral("03 - Cartão de Crédito"), QStringLiteral("929,00")}}));
    EXPECT_FALSE(choice);
    EXPECT_EQ(chosen, proposed);
    EXPECT_EQ(scalar(QStringLiteral("SELECT situacao FROM nfe_emissao")).toString(),
              QStringLiteral("autorizada"))
        << dialogs.texts().join('\n').toStdString();
    const auto requests = authority.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests[0].Check.Ok())
        << requests[0].Check.Problems.join(QLatin1Char('\n')).toStdString();
    const QString wire = QString::fromUtf8(requests[0].Body);
    EXPECT_TRUE(wire.contains(
        QStringLiteral("<pag><detPag><tPag>03</tPag><vPag>929.00</vPag><card><tpIntegra>2"
                       "</tpIntegra></card></detPag></pag>")))
        << wire.mid(wire.indexOf(QStringLiteral("<pag>")), 200).toStdString();
    EXPECT_FALSE(wire.contains(QStringLiteral("<cobr>")));
}

// The NF-e window of a sale shows the payments its note sends, kind by
// kind, in place of "Pagamento": a sale in cash, one by card and in cash,
// and one in the buyer's instalments (whose titles fill "Fatura"). What
// goes out is what was shown.
TEST_F(Commands, TheNfeWindowOfASaleShowsThePaymentsItSends) {
    AuthoriseEveryNote(authority);
    const QString cash = QStringLiteral("01 - Dinheiro");
    const QString card = QStringLiteral("03 - Cartão de Crédito");
    const struct {
        const char* what;
        const char* sale;         // the sale's rows, after VALUES
        const char* titles;       // the buyer's titles, after VALUES; nullptr for none
        QList<QStringList> shown; // empty: only what was sent is compared
        QStringList invoice;      // "Fatura": original, discount, net, due date
    } cases[] = {
        {"cash",
         "('V1', 'AV', 21, 124.70, 0, 124.70, 'S', '2026-01-15')",
         nullptr,
         {{cash, QStringLiteral("124,70")}},
         {QString(), QString(), QString(), QString()}},
        {"card and cash",
         "('V1', 'CC', 21, 100, 0, 100, 'S', '2026-01-15'), "
         "('V1', 'AV', 21, 24.70, 0, 24.70, 'S', '2026-01-15')",
         nullptr,
         {{card, QStringLiteral("100,00")}, {cash, QStringLiteral("24,70")}},
         {QString(), QString(), QString(), QString()}},
        {"instalments",
         "('V1', 'FD', 21, 124.70, 0, 124.70, 'S', '2026-01-15')",
         "(21, 'FD', 'V1-1', '2026-01-15', '2026-02-14', 62.35, 62.35), "
         "(21, 'FD', 'V1-2', '2026-01-15', '2026-03-16', 62.35, 62.35)",
         {},
         {QStringLiteral("124,70"), QStringLiteral("0,00"), QStringLiteral("124,70"),
          QStringLiteral("14/02/2026")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* t : {"venda", "movestoque", "docreceber", "nfe_emissao", "nf"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        const std::size_t sentBefore = authority.Requests().size();
        run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, "
                           "total, fechada, data) VALUES ") +
            QLatin1String(c.sale));
        run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, "
                           "TipoMov, qtd, VlrUnit, VlrTotal, und) VALUES "
                           "('V1', 21, 101, '2026-01-15', 'SV', 1, 100, 100, 'UN'), "
                           "('V1', 21, 102, '2026-01-15', 'SV', 2, 12.35, 24.70, 'UN')"));
        if (c.titles)
            run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, "
                               "valor, liquido) VALUES ") +
                QLatin1String(c.titles));
        ScriptedDialogs dialogs;
        QList<QStringList> shown;
        QStringList invoice;
        bool choice = true, listed = false;
        auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
            shown = gridRows(w->tbPagamentos);
            choice = shownOnItsTab(w->cbPagamento);
            listed = shownOnItsTab(w->tbPagamentos);
            invoice = QStringList{w->edvlrfatura->text(), w->edvlrdescfatura->text(),
                                  w->edvlrliqfatura->text(), w->edvenctofatura->text()};
            w->btMontar->click();
            w->reject();
        });
        WindowRegistry::open(QString(InvoiceHandOff::kSaleNFeCommand), nullptr,
                             {{QString(InvoiceHandOff::kVendaI), QStringLiteral("V1")},
                              {QString(InvoiceHandOff::kCliente), QString()}});
        EXPECT_FALSE(choice);
        EXPECT_TRUE(listed);
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(shown, c.shown);
        }
        EXPECT_EQ(invoice, c.invoice);
        EXPECT_EQ(scalar(QStringLiteral("SELECT situacao FROM nfe_emissao")).toString(),
                  QStringLiteral("autorizada"))
            << dialogs.texts().join('\n').toStdString();
        const auto requests = authority.Requests();
        ASSERT_GT(requests.size(), sentBefore);
        const auto& note = requests[sentBefore];
        EXPECT_TRUE(note.Check.Ok()) << note.Check.Problems.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(sentPayments(QString::fromUtf8(note.Body)), shown);
    }
}

// A stock document's note shows no figure nobody typed: "Fatura" is empty,
// and the note is paid as "Pagamento" says ("2 - Outros" proposed). Switched
// to "1 - À prazo", "Montar/Enviar NFe" puts the clerk on each field of the
// invoice still to type, then on a due date that is no date, sending
// nothing; with the invoice typed, the note bills exactly that.
TEST_F(Commands, AStockNoteOnTermBillsOnlyWhatTheClerkTyped) {
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal, und) VALUES "
                       "('D1', 21, 101, '2026-01-15', 'SV', 1, 100, 100, 'UN')"));
    AuthoriseEveryNote(authority);
    const QString missing = QStringLiteral("Preencha o campo %1 da fatura (pagamento \"1 - À "
                                           "prazo\")");
    ScriptedDialogs dialogs;
    for (int i = 0; i < 4; ++i)
        dialogs.answer(DialogResult::Ok);
    QStringList opened, refusedOn;
    QString proposed;
    bool choice = false, listed = true;
    int requestsBefore = -1;
    auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
        opened =
            QStringList{w->ednrfatura->text(), w->edvlrfatura->text(), w->edvlrdescfatura->text(),
                        w->edvlrliqfatura->text(), w->edvenctofatura->text()};
        proposed = w->cbPagamento->currentText();
        choice = w->cbPagamento->isEnabled() && shownOnItsTab(w->cbPagamento);
        listed = shownOnItsTab(w->tbPagamentos);
        w->cbPagamento->setFocus();
        QTest::keyClick(w->cbPagamento, Qt::Key_Up);
        const auto send = [&] {
            w->btMontar->click();
            QApplication::processEvents();
            QWidget* focus = QApplication::focusWidget();
            refusedOn << (focus ? focus->objectName() : QString());
        };
        send();
        QTest::keyClicks(w->edvlrfatura, QStringLiteral("100,00"));
        w->edvlrliqfatura->setFocus();
        send();
        QTest::keyClicks(w->edvlrliqfatura, QStringLiteral("100,00"));
        send();
        QTest::keyClicks(w->edvenctofatura, QStringLiteral("31/02/2026"));
        send();
        requestsBefore = int(authority.Requests().size());
        w->edvenctofatura->selectAll();
        QTest::keyClicks(w->edvenctofatura, QStringLiteral("14/02/2026"));
        w->btMontar->click();
        w->reject();
    });
    openStockNfe(QStringLiteral("D1"), QStringLiteral("SV - SAÍDA POR VENDA"),
                 QStringLiteral("21"));
    EXPECT_EQ(opened, QStringList(5, QString()));
    EXPECT_EQ(proposed, QStringLiteral("2 - Outros"));
    EXPECT_TRUE(choice);
    EXPECT_FALSE(listed);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{missing.arg(QStringLiteral("Valor Original")),
                           missing.arg(QStringLiteral("Valor Liquido")),
                           missing.arg(QStringLiteral("Vencimento")),
                           QStringLiteral("Data Inválida! Informe o Vencimento da fatura como "
                                          "dd/mm/aaaa")}));
    EXPECT_EQ(refusedOn,
              (QStringList{QStringLiteral("edvlrfatura"), QStringLiteral("edvlrliqfatura"),
                           QStringLiteral("edvenctofatura"), QStringLiteral("edvenctofatura")}));
    EXPECT_EQ(requestsBefore, 0) << "nothing sent before the invoice was typed";
    EXPECT_EQ(scalar(QStringLiteral("SELECT situacao FROM nfe_emissao")).toString(),
              QStringLiteral("autorizada"))
        << dialogs.texts().join('\n').toStdString();
    const auto requests = authority.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests[0].Check.Ok())
        << requests[0].Check.Problems.join(QLatin1Char('\n')).toStdString();
    const QString wire = QString::fromUtf8(requests[0].Body);
    EXPECT_TRUE(wire.contains(QStringLiteral("<vOrig>100.00</vOrig><vDesc>0.00</vDesc>"
                                             "<vLiq>100.00</vLiq></fat><dup><nDup>001</nDup>"
                                             "<dVenc>2026-02-14</dVenc><vDup>100.00</vDup>")))
        << wire.mid(wire.indexOf(QStringLiteral("<cobr>")), 300).toStdString();
    EXPECT_EQ(sentPayments(wire), (QList<QStringList>{{QStringLiteral("15 - Boleto Bancário"),
                                                       QStringLiteral("100,00")}}));
}

// A stock return is proposed as a return (5202 in the shop's state), and a
// "CFOP" that contradicts the note's purpose is refused by "Montar/Enviar
// NFe" naming the field, before any number is held: a sale's code on the
// return, a return's code on a bonus. The proposed return goes through.
TEST_F(Commands, AReturnIsProposedAsAReturnAndACodeAgainstThePurposeIsRefused) {
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal, und) VALUES "
                       "('D1', 21, 101, '2026-01-15', 'SD', 1, 40, 40, 'UN'), "
                       "('D2', 21, 101, '2026-01-15', 'SB', 1, 40, 40, 'UN')"));
    AuthoriseEveryNote(authority);
    const QString entryKey =
        BuildAccessKey(35, kOutsideCnpj, 1, 55, 13572468, 1, 810, Clock::now());
    const auto open = [](const char* documento, const char* tipo) {
        openStockNfe(QLatin1String(documento), QString::fromUtf8(tipo), QStringLiteral("21"));
    };
    ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Ok);
    dialogs.answer(DialogResult::Ok);
    QString proposed, nature, purpose;
    QWidget* focused = nullptr;
    {
        auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
            proposed = w->edCfop->text();
            nature = w->edNatureza->text();
            purpose = w->cbfinalidade->currentText();
            w->edchaveNE->setText(entryKey);
            w->edCfop->setText(QStringLiteral("5102"));
            w->btMontar->click();
            QApplication::processEvents();
            focused = QApplication::focusWidget() == w->edCfop ? w->edCfop : nullptr;
            w->edCfop->setText(proposed);
            w->btMontar->click();
            w->reject();
        });
        open("D1", "SD - SAÍDA POR DEVOLUÇÃO");
    }
    EXPECT_EQ(proposed, QStringLiteral("5202"));
    EXPECT_EQ(nature, QStringLiteral("DEVOLUCAO DE COMPRA PARA COMERCIALIZACAO"));
    EXPECT_EQ(purpose, QStringLiteral("4-DEVOLUÇÃO"));
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_EQ(dialogs.texts().front(),
              QStringLiteral("O \"CFOP\" 5102 não é de devolução, e a nota tem a finalidade "
                             "\"4-DEVOLUÇÃO\": digite em \"CFOP\" o código da devolução (5202 no "
                             "estado, 6202 para outro, numa devolução de compra).\nNada foi "
                             "enviado."));
    EXPECT_NE(focused, nullptr) << "the clerk is back on \"CFOP\"";
    const auto requests = authority.Requests();
    ASSERT_EQ(requests.size(), 2u) << "only the proposed return went out";
    EXPECT_TRUE(requests[0].Check.Ok())
        << requests[0].Check.Problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QString::fromUtf8(requests[0].Body).contains(QStringLiteral("<finNFe>4</finNFe>")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(situacao) FROM nfe_emissao")).toString(),
              QStringLiteral("autorizada"))
        << dialogs.texts().join('\n').toStdString();

    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    {
        auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
            proposed = w->edCfop->text();
            w->edCfop->setText(QStringLiteral("5202"));
            w->btMontar->click();
            w->reject();
        });
        open("D2", "SB - SAÍDA POR BONIFICAÇÃO");
    }
    EXPECT_EQ(proposed, QStringLiteral("5910"));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "O \"CFOP\" 5202 é de devolução, e a nota não tem a finalidade "
                  "\"4-DEVOLUÇÃO\": digite em \"CFOP\" o código da operação ou escolha a "
                  "finalidade da devolução.\nNada foi enviado.")});
    EXPECT_EQ(authority.Requests().size(), 2u);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), 1);
}

// A client's return of sale V1 references V1's note: the window names the
// key as the sale's note's and proposes the key of V1's authorised NF-e;
// the key of another sale's note is refused naming both sales, the clerk
// is back on the key, and nothing is held or sent.
TEST_F(Commands, AClientsReturnProposesItsSalesNoteAndRefusesAnotherSales) {
    const QString v1Key = BuildAccessKey(35, kCnpj, 1, 55, 24681357, 1, 18, Clock::now());
    const QString v2Key = BuildAccessKey(35, kCnpj, 1, 55, 24681357, 1, 19, Clock::now());
    connection().run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, "
                                    "tipomov, chave, situacao, protocolo) VALUES "
                                    "(55, 1, 18, 'V1', 'SV', ?, 'autorizada', '135260000000018'), "
                                    "(55, 1, 19, 'V2', 'SV', ?, 'autorizada', '135260000000019')"),
                     {v1Key, v2Key});
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal, und) VALUES "
                       "('D1', 3, 101, '2026-01-15', 'ED', 1, 50, 50, 'UN')"));
    run(QStringLiteral("DELETE FROM vendadevolucao"));
    run(QStringLiteral("INSERT INTO vendadevolucao (documento, vendaI) VALUES ('D1', 'V1')"));
    // The return's rows are of the payee that marks them, which the stock
    // window hands over as the entry's party; the note goes to the buyer.
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) "
                       "VALUES ('V1', 'AV', 20, 50, 'S', '2026-01-15')"));
    ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Ok);
    QString caption, proposed;
    bool focused = false;
    {
        auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
            caption = w->lbchaveNE->text();
            proposed = w->edchaveNE->text();
            w->edchaveNE->setText(v2Key);
            w->btMontar->click();
            QApplication::processEvents();
            focused = QApplication::focusWidget() == w->edchaveNE;
            w->reject();
        });
        openStockNfe(QStringLiteral("D1"), QStringLiteral("ED"), QStringLiteral("3"));
    }
    EXPECT_EQ(caption, QStringLiteral("Chave Nota de Venda"));
    EXPECT_EQ(proposed, v1Key);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("A chave digitada é da NF-e 19 (série 1, chave ") + v2Key +
                          QStringLiteral(") da venda V2, e esta devolução é da venda V1: digite "
                                         "a Chave da Nota de Venda da venda V1.\nNada foi "
                                         "enviado.")});
    EXPECT_TRUE(focused) << "the clerk is back on the key";
    EXPECT_TRUE(authority.Requests().empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), 2);
}

// The carrier's volumes and weights are refused by "Montar/Enviar NFe" on
// their own field, in Portuguese and naming it, before any number is held,
// as leaving the field refuses them. Mended, the note declares what was
// typed: "1.000" volumes are a thousand, the weights in kilograms.
TEST_F(Commands, TheCarriersVolumesAreRefusedOnTheirFieldsAtTheSend) {
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal, und) VALUES "
                       "('D1', 21, 101, '2026-01-15', 'SD', 1, 40, 40, 'UN')"));
    AuthoriseEveryNote(authority);
    const QString entryKey =
        BuildAccessKey(35, kOutsideCnpj, 1, 55, 13572468, 1, 810, Clock::now());
    ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Ok);
    dialogs.answer(DialogResult::Ok);
    dialogs.answer(DialogResult::Ok);
    QStringList focused;
    {
        auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
            const auto sendAndSeeWhere = [&] {
                w->btMontar->click();
                QApplication::processEvents();
                focused << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                        : QString());
            };
            w->edchaveNE->setText(entryKey);
            w->edpesoBtransp->setText(QStringLiteral("-5"));
            sendAndSeeWhere();
            w->edpesoBtransp->setText(QStringLiteral("12,5"));
            w->edpesoLtransp->setText(QStringLiteral("1e3"));
            sendAndSeeWhere();
            w->edqtdtransp->setText(QStringLiteral("1.000"));
            w->edpesoLtransp->setText(QStringLiteral("10"));
            w->btMontar->click();
            w->reject();
        });
        openStockNfe(QStringLiteral("D1"), QStringLiteral("SD - SAÍDA POR DEVOLUÇÃO"),
                     QStringLiteral("21"));
    }
    ASSERT_GE(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts().mid(0, 2),
              (QStringList{QStringLiteral("Peso Bruto inválido: informe um peso maior que zero e "
                                          "até 999.999.999.999,999 kg"),
                           QStringLiteral("Peso Líquido: '1e3' não é um número válido (use o "
                                          "formato 1.234,56)")}));
    EXPECT_EQ(focused,
              (QStringList{QStringLiteral("edpesoBtransp"), QStringLiteral("edpesoLtransp")}));
    const auto requests = authority.Requests();
    ASSERT_EQ(requests.size(), 2u) << "only the mended note went out (and its answer asked)";
    EXPECT_TRUE(requests[0].Check.Ok())
        << requests[0].Check.Problems.join(QLatin1Char('\n')).toStdString();
    const QString body = QString::fromUtf8(requests[0].Body);
    EXPECT_TRUE(body.contains(QStringLiteral("<qVol>1000</qVol>"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<pesoL>10.000</pesoL><pesoB>12.500</pesoB>")))
        << body.toStdString();
}

// "N.F.E." of a sale proposes the buyer's state registration as the
// client's registry and the buyer's state have it: a company's
// registration with "1-Possui IE", an exempt company with "2-ISENTO" and
// none in RJ, which takes one, and with "9-Não possui IE" in SP, which
// refuses "2", a person with "9-Não possui IE". "Montar/Enviar NFe" sends
// each as proposed, and the authority, which refuses a taxpayer named
// without its registration and an exempt one where its state takes none,
// authorises it; "2-ISENTO" chosen by hand for the company of SP is
// refused (805).
TEST_F(Commands, TheNfeWindowOfASaleProposesTheBuyersRegistration) {
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, cpf, rg, nome, endereco, bairro, "
                       "cidade, estado, cep) VALUES (23, 'J', '04712500000107', 'ISENTO', "
                       "'LABORATORIO ISENTO LTDA', 'RUA D', 'CENTRO', 'SAO PAULO', 'SP', "
                       "'01001000'), (24, 'J', '04712500000107', 'ISENTO', 'OTICA CARIOCA "
                       "LTDA', 'RUA E', 'CENTRO', 'RIO DE JANEIRO', 'RJ', '20040002')"));
    AuthoriseEveryNote(authority);
    const struct {
        const char* vendaI;
        int cliente;
        const char* indicator;
        const char* ie;
        const char* chosen; // the indicator the clerk chooses; nullptr: as proposed
        const char* sent;
        const char* situacao;
    } cases[] = {
        {"V21", 21, "1-Possui IE", "110042490114", nullptr,
         "<indIEDest>1</indIEDest><IE>110042490114</IE>", "autorizada"},
        {"V23", 23, "9-Não possui IE", "", nullptr, "<indIEDest>9</indIEDest></dest>",
         "autorizada"},
        {"V24", 24, "2-ISENTO", "", nullptr, "<indIEDest>2</indIEDest></dest>", "autorizada"},
        {"V20", 20, "9-Não possui IE", "", nullptr, "<indIEDest>9</indIEDest></dest>",
         "autorizada"},
        {"V23B", 23, "9-Não possui IE", "", "2-ISENTO", "<indIEDest>2</indIEDest></dest>",
         "rejeitada"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vendaI);
        const QString vendaI = QLatin1String(c.vendaI);
        run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, "
                           "total, fechada, data) VALUES ('%1', 'AV', %2, 100, 0, 100, 'S', "
                           "'2026-01-15')")
                .arg(vendaI)
                .arg(c.cliente));
        run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, "
                           "TipoMov, qtd, VlrUnit, VlrTotal) VALUES ('%1', %2, 101, "
                           "'2026-01-15', 'SV', 1, 100, 100)")
                .arg(vendaI)
                .arg(c.cliente));
        ScriptedDialogs dialogs;
        if (c.chosen)
            dialogs.answer(DialogResult::Ok); // the authority's refusal is shown
        QString indicator, ie;
        auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
            indicator = w->cbIndIEDest->currentText();
            ie = w->edtDestIE->text();
            if (c.chosen)
                w->cbIndIEDest->setCurrentText(QString::fromUtf8(c.chosen));
            w->btMontar->click();
            w->reject();
        });
        WindowRegistry::open(QString(InvoiceHandOff::kSaleNFeCommand), nullptr,
                             {{QString(InvoiceHandOff::kVendaI), vendaI},
                              {QString(InvoiceHandOff::kCliente), QString()}});
        EXPECT_EQ(indicator, QString::fromUtf8(c.indicator));
        EXPECT_EQ(ie, QLatin1String(c.ie));
        EXPECT_EQ(scalar(QStringLiteral("SELECT situacao FROM nfe_emissao WHERE documento = '%1'")
                             .arg(vendaI))
                      .toString(),
                  QLatin1String(c.situacao))
            << dialogs.texts().join('\n').toStdString();
        QString sent;
        int status = 100;
        for (const auto& r : authority.Requests())
            if (r.Path == "/autorizacao") {
                status = r.Refusals.isEmpty() ? 100 : r.Refusals.value(0).CStat;
                sent = QString::fromUtf8(r.Body);
            }
        EXPECT_EQ(status, c.chosen ? 805 : 100);
        EXPECT_TRUE(sent.contains(QLatin1String(c.sent)));
    }
}

// A stock document's NF-e is refused, before the window opens, when its
// code names no party of its kind: an exit's no client, an entry's no
// supplier (the client of that code is no party of an entry).
TEST_F(Commands, NfeOfAStockDocumentWithoutItsPartySaysWhich) {
    run(QStringLiteral("DELETE FROM fornecedores"));
    const struct {
        const char* tipo;
        const char* party;
        const char* told;
    } cases[] = {
        {"SD", "abc", "Cliente não Localizado"},
        {"EC - ENTRADA POR COMPRA", "20", "Fornecedor não Localizado"},
    };
    bool opened = false;
    auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
        opened = true;
        w->reject();
    });
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        dialogs.answer(DialogResult::Ok);
        openStockNfe(QStringLiteral("D1"), QString::fromUtf8(c.tipo), QLatin1String(c.party));
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.told)}) << c.tipo;
    }
    EXPECT_FALSE(opened);
    EXPECT_TRUE(authority.Requests().empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), 0);
}

// "EN - ENTRADA POR DEV/CONSIGNAÇÃO", goods sent in consignment coming
// back from supplier 21: the window proposes a return (1918 in the shop's
// state, the purpose "4-DEVOLUÇÃO", the key of the consignment note asked
// for), and its own proposal, with that key typed, goes out as a return of
// that note and is booked as an entry of the supplier.
TEST_F(Commands, AReturnOfGoodsInConsignmentIsProposedAsTheWindowSendsIt) {
    run(QStringLiteral("DELETE FROM fornecedores"));
    run(QStringLiteral(
        "INSERT INTO fornecedores (codigo, tipo, cnpj, ie, nome, endereco, bairro, cidade, "
        "estado, cep, fone1) VALUES (21, 'J', '11444777000161', '110042490114', 'LENTES "
        "BRASIL LTDA', 'AV D', 'VILA', 'SANTA BARBARA D''OESTE', 'SP', '13450000', "
        "'1934446666')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal, und) VALUES "
                       "('D3', 21, 101, '2026-01-15', 'EN', 1, 40, 40, 'UN')"));
    AuthoriseEveryNote(authority);
    // The shop's own note that sent the goods in consignment.
    const QString consignment = BuildAccessKey(35, kCnpj, 1, 55, 13572468, 1, 700, Clock::now());
    ScriptedDialogs dialogs;
    QString proposed, purpose;
    bool keyShown = false;
    auto watch = qv::test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
        proposed = w->edCfop->text();
        purpose = w->cbfinalidade->currentText();
        keyShown = w->edchaveNE->isVisible();
        w->edchaveNE->setFocus();
        QTest::keyClicks(w->edchaveNE, consignment);
        w->btMontar->click();
        w->reject();
    });
    openStockNfe(QStringLiteral("D3"), QStringLiteral("EN - ENTRADA POR DEV/CONSIGNAÇÃO"),
                 QStringLiteral("21"));
    EXPECT_EQ(proposed, QStringLiteral("1918"));
    EXPECT_EQ(purpose, QStringLiteral("4-DEVOLUÇÃO"));
    EXPECT_TRUE(keyShown);
    EXPECT_EQ(dialogs.texts(), QStringList());
    const auto requests = authority.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests[0].Check.Ok())
        << requests[0].Check.Problems.join(QLatin1Char('\n')).toStdString();
    const QString wire = QString::fromUtf8(requests[0].Body);
    EXPECT_TRUE(wire.contains(QStringLiteral("<finNFe>4</finNFe>")));
    EXPECT_TRUE(wire.contains(QStringLiteral("<refNFe>") + consignment));
    EXPECT_TRUE(wire.contains(QStringLiteral("<dest><CNPJ>11444777000161</CNPJ>")));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CONCAT_WS(':', tipo, favorecido, cfop) FROM nf")).toString(),
        QStringLiteral("E:21:1918"));
}

} // namespace
