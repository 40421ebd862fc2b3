#include "app/MainMenuTable.h"
#include "app/StartUp.h"
#include "data/DatabaseVersion.h"
#include "data/ReconnectDatabase.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "platform/locale/ShopClock.h"
#include "platform/ui/WindowRegistry.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include "BuildSettings.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace qv;

namespace {

// A stand-in for a server that refuses this machine: it answers each of
// `connections` connections with the server's error packet `code`, before
// any greeting (as MariaDB does for an address no account names, 1130, or
// one it blocked after too many failed connections, 1129), and closes it.
class ServerRefusal {
public:
    ServerRefusal(const char* address, int code, const std::string& text, int connections) {
        listener_ = test::ListenOnLoopback(address, connections, port_);
        thread_ = std::thread([this, code, text, connections] {
            for (int i = 0; i < connections; ++i) {
                pollfd p{listener_, POLLIN, 0};
                if (::poll(&p, 1, 30000) != 1)
                    return;
                const int client = ::accept(listener_, nullptr, nullptr);
                std::string body = "\xff";
                body += char(code & 0xff);
                body += char(code >> 8);
                body += text;
                std::string packet{char(body.size() & 0xff), char(body.size() >> 8), 0, 0};
                packet += body;
                [[maybe_unused]] const ssize_t sent =
                    ::send(client, packet.data(), packet.size(), 0);
                ::close(client);
            }
        });
    }
    ~ServerRefusal() {
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

struct Refused {
    bool windowMade = false;
    std::vector<DialogRequest> shown;
};

// A start-up against these settings, its dialogs answered.
Refused startAgainst(const ConnectionSettings& s) {
    test::ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Ok);
    Refused out;
    StartUp startUp(StartUp::Options{s, [&] {
                                         out.windowMade = true;
                                         return std::make_unique<QWidget>();
                                     }});
    EXPECT_FALSE(startUp.start());
    EXPECT_EQ(startUp.mainWindow(), nullptr);
    EXPECT_EQ(startUp.exec(), 1) << "no message loop without a main window";
    out.shown = dialogs.shown();
    return out;
}

} // namespace

// Every reason a login fails, at the start and at a reconnection during
// the day (the main window's "Conectar", the checkout's "Conectar ao
// Servidor"): a server that is off; one that refuses this machine's
// address, or has blocked it after too many failed connections (each seen
// directly and by a terminal over the verified link, where the server's
// word comes quoted in a failed connect); one that refuses the password;
// a database that is not there or that the account has no rights on. The
// one box names the server and why, says what to check or do, and offers
// to try again; at the start no window opens.
TEST(StartUp, ALoginThatFailsSaysWhichServerAndWhyAtTheStartAndAtEveryReconnection) {
    const QString allow =
        QStringLiteral("O servidor de banco de dados %1:%2 não aceita conexões do endereço deste "
                       "computador. No servidor, confira se o endereço deste computador está em "
                       "QV_DB_TERMINALS (data/database.env) e rode a instalação de novo.");
    const QString blocked =
        QStringLiteral("O servidor de banco de dados %1:%2 bloqueou o endereço deste computador "
                       "depois de muitas conexões com erro. No servidor, na pasta do programa, "
                       "desbloqueie-o com o comando mariadb-admin --no-defaults "
                       "--socket=var/run/mysqld.sock -u\"$(id -un)\" flush-hosts e tente de "
                       "novo.");
    const QString noDatabase =
        QStringLiteral("O servidor de banco de dados %1:%2 não tem o banco de dados %3 ou não dá "
                       "ao usuário %4 acesso a ele. Confira se QV_DB_NAME e QV_DB_USER em "
                       "data/database.env deste computador são os mesmos do servidor e rode a "
                       "instalação de novo no servidor.");
    // Each stand-in is met twice: at the start and at the reconnection.
    const auto notAllowed = [](const char* address) {
        return std::string("Host '") + address +
               "' is not allowed to connect to this MariaDB "
               "server";
    };
    const auto blockedText = [](const char* address) {
        return std::string("Host '") + address +
               "' is blocked because of many connection errors; unblock with 'mariadb-admin "
               "flush-hosts'";
    };
    ServerRefusal here("127.0.0.1", 1130, notAllowed("127.0.0.1"), 2);
    ServerRefusal terminal("127.0.0.2", 1130, notAllowed("127.0.0.2"), 2);
    ServerRefusal blockedHere("127.0.0.1", 1129, blockedText("127.0.0.1"), 2);
    ServerRefusal blockedTerminal("127.0.0.2", 1129, blockedText("127.0.0.2"), 2);
    const QString authority =
        QString::fromUtf8(build::kSourceDir) + QStringLiteral("/var/tls/ca.pem");
    const auto standIn = [&](const char* host, const ServerRefusal& server, bool overTls) {
        ConnectionSettings s = test::serverSettings();
        s.host = QLatin1String(host);
        s.port = server.port();
        s.caFile = overTls ? authority : QString();
        return s;
    };
    ConnectionSettings off = test::serverSettings();
    off.host = QStringLiteral("127.0.0.1");
    off.port = 1; // nothing listens there
    off.database = QStringLiteral("inexistente");
    ConnectionSettings wrongPassword = test::TestDatabase::shared().settings();
    wrongPassword.password = QStringLiteral("nao-e-esta");
    // A database of another name, which the tests' account has no rights on
    // (1044), and one of a test database's name that is not there (1049).
    ConnectionSettings noRights = test::TestDatabase::shared().settings();
    noRights.database = QStringLiteral("qvoutro_da_loja");
    ConnectionSettings missing = test::TestDatabase::shared().settings();
    missing.database = test::TestDatabase::shared().name() + QStringLiteral("_inexistente");
    const struct {
        const char* name;
        ConnectionSettings settings;
        QString text;
    } cases[] = {
        {"off", off,
         QStringLiteral("Não foi possível conectar ao servidor de banco de dados 127.0.0.1:1. "
                        "Verifique se o servidor está ligado, se a rede funciona e se o firewall "
                        "do servidor deixa este computador usar a porta 1, e tente de novo.")},
        {"address not allowed", standIn("127.0.0.1", here, false),
         allow.arg(QStringLiteral("127.0.0.1")).arg(here.port())},
        {"terminal's address not allowed", standIn("127.0.0.2", terminal, true),
         allow.arg(QStringLiteral("127.0.0.2")).arg(terminal.port())},
        {"address blocked", standIn("127.0.0.1", blockedHere, false),
         blocked.arg(QStringLiteral("127.0.0.1")).arg(blockedHere.port())},
        {"terminal's address blocked", standIn("127.0.0.2", blockedTerminal, true),
         blocked.arg(QStringLiteral("127.0.0.2")).arg(blockedTerminal.port())},
        {"wrong password", wrongPassword,
         QStringLiteral("O servidor de banco de dados %1:%2 recusou o usuário %3 ou a sua senha. "
                        "Confira se a senha de data/database.env deste computador é a mesma do "
                        "servidor e rode a instalação de novo nos dois.")
             .arg(wrongPassword.host)
             .arg(wrongPassword.port)
             .arg(wrongPassword.user)},
        {"no rights on the database", noRights,
         noDatabase.arg(noRights.host).arg(noRights.port).arg(noRights.database, noRights.user)},
        {"database not there", missing,
         noDatabase.arg(missing.host).arg(missing.port).arg(missing.database, missing.user)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Refused out = startAgainst(c.settings);
        EXPECT_FALSE(out.windowMade);
        ASSERT_EQ(out.shown.size(), 1u);
        EXPECT_EQ(out.shown[0].text, c.text + QStringLiteral("\n\nTente Novamente"));
        EXPECT_EQ(out.shown[0].caption, QStringLiteral("Atenção! Sistema Fora do Ar"));

        test::ScriptedDialogs dialogs;
        dialogs.answer(DialogResult::Ok);
        Tdm module(c.settings);
        Tdm* previous = qv::dm;
        qv::dm = &module;
        // The main menu's "Conectar BD", as the clerk picks it.
        EXPECT_EQ(WindowRegistry::open(kReconnectCommand), WindowRegistry::OpenResult::Opened);
        qv::dm = previous;
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].text, c.text + QStringLiteral("\n\nTente Novamente"));
        EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Atenção! Sistema Fora do Ar"));
        EXPECT_EQ(dialogs.shown()[0].icon, DialogIcon::Warning);
        EXPECT_FALSE(module.ZConnection1.isOpen());
    }
}

// A server on another machine that cannot be reached safely: trying again
// would not help, so the clerk reads what was refused, at the start and at a
// reconnection.
TEST(StartUp, ARefusedSecureLinkSaysWhyAndOpensNoWindow) {
    test::ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Ok);
    dialogs.answer(DialogResult::Ok);
    ConnectionSettings s = test::serverSettings();
    s.host = QStringLiteral("127.0.0.2"); // another machine; no authority file
    s.caFile.clear();
    const QString why =
        QStringLiteral("O servidor de banco de dados 127.0.0.2:%1 está em outra máquina e só é "
                       "acessado com TLS, mas falta o arquivo da autoridade certificadora "
                       "copiado dele (QV_DB_CA_FILE em data/database.env). A conexão sem "
                       "criptografia foi recusada.")
            .arg(s.port);
    bool windowMade = false;
    StartUp startUp(StartUp::Options{s, [&] {
                                         windowMade = true;
                                         return std::make_unique<QWidget>();
                                     }});
    EXPECT_FALSE(startUp.start());
    EXPECT_FALSE(windowMade);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, why);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Atenção! Sistema Fora do Ar"));

    EXPECT_FALSE(ReconnectDatabase());
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].text, why);
    EXPECT_EQ(dialogs.shown()[1].icon, DialogIcon::Warning);
}

TEST(StartUp, ReachableServerOpensTheMainWindowWithTheTitle) {
    test::ScriptedDialogs dialogs;
    StartUp startUp(StartUp::Options{test::TestDatabase::shared().settings(),
                                     [] { return std::make_unique<QWidget>(); }});
    ASSERT_TRUE(startUp.start());
    EXPECT_TRUE(dialogs.shown().empty());
    ASSERT_NE(startUp.mainWindow(), nullptr);
    EXPECT_EQ(startUp.mainWindow()->windowTitle(), kApplicationTitle);
    EXPECT_EQ(qv::dm, startUp.dataModule());
    EXPECT_TRUE(qv::dm->ZConnection1.isOpen());
}

// 01:30 UTC on the 1st of January is still New Year's Eve in every
// Brazilian state: once the program has started, its one clock reads the
// shop's time and day, so every date it writes for the books, the notes and
// their files is the shop's, and the machine's again once it ends.
TEST(StartUp, TheProgramsClockIsTheShopsOnceStarted) {
    const QDateTime utc(QDate(2027, 1, 1), QTime(1, 30), Qt::UTC);
    Clock::setFixed(utc);
    {
        test::ScriptedDialogs dialogs;
        StartUp startUp(StartUp::Options{test::TestDatabase::shared().settings(),
                                         [] { return std::make_unique<QWidget>(); }});
        ASSERT_TRUE(startUp.start());
        EXPECT_EQ(Clock::today(), QDate(2026, 12, 31));
        EXPECT_EQ(Clock::now(), utc) << "the same instant, read on the shop's clock";
        EXPECT_LE(Clock::now().offsetFromUtc(), -3 * 3600);
        // And so is the database's, on the session opened before the shop's
        // state was read.
        EXPECT_EQ(startUp.dataModule()
                      ->ZConnection1.scalar(QStringLiteral("SELECT @@session.time_zone"))
                      .toString(),
                  OffsetText(Clock::now().offsetFromUtc()));
    }
    EXPECT_EQ(Clock::today(), QDate(2027, 1, 1));
    Clock::reset();
}

namespace {

// The texts of the save dialog a report's export opens, as the clerk sees
// them: its buttons and its labels.
QStringList saveDialogTexts() {
    QStringList texts;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (const QPushButton* b : box->findChildren<QPushButton*>())
            if (b->isVisible())
                texts << b->text().remove(QLatin1Char('&'));
        for (const QLabel* l : box->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty())
                texts << l->text().remove(QLatin1Char('&'));
        box->reject();
    });
    QFileDialog::getSaveFileName(nullptr, QStringLiteral("Exportar"), QString(),
                                 QStringLiteral("PDF (*.pdf)"), nullptr,
                                 QFileDialog::DontUseNativeDialog);
    return texts;
}

} // namespace

// Qt's own dialogs speak the shop's language from the start.
TEST(StartUp, QtsOwnDialogsReadPortuguese) {
    test::ScriptedDialogs dialogs;
    {
        StartUp startUp(StartUp::Options{test::TestDatabase::shared().settings(),
                                         [] { return std::make_unique<QWidget>(); }});
        ASSERT_TRUE(startUp.start());
        const QStringList texts = saveDialogTexts();
        EXPECT_TRUE(texts.contains(QStringLiteral("Salvar"))) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Cancelar"))) << texts.join('|').toStdString();
        for (const char* english : {"Save", "Cancel", "Look in:", "File name:", "Files of type:"})
            EXPECT_FALSE(texts.contains(QLatin1String(english))) << english;
    }
    // Without the translations on the machine the program starts all the
    // same, with Qt's English texts.
    QTemporaryDir none;
    StartUp::Options options{test::TestDatabase::shared().settings(),
                             [] { return std::make_unique<QWidget>(); }};
    options.qtTranslationsFolder = none.path();
    StartUp startUp(options);
    ASSERT_TRUE(startUp.start());
    EXPECT_NE(startUp.mainWindow(), nullptr);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(saveDialogTexts().contains(QStringLiteral("Save")));
}

// A program of another version than the database it reaches is refused at
// the start, naming the one step that brings the two to one version, and
// opens no window; one already at work is refused alike when it reconnects
// ("Conectar"). Older: the server's set-up ran a later version's steps.
// Newer: this machine was updated before the server, or the server's
// set-up stopped before its last step.
TEST(StartUp, AProgramOfAnotherVersionThanTheDatabaseIsRefusedAtTheStartAndAtAReconnection) {
    Connection server;
    server.setSettings(test::TestDatabase::shared().settings());
    const int program = DatabaseVersion::program();
    const struct {
        const char* name;
        QString change;
        QString back;
        int database;
        QString refused;
        QString caption;
    } cases[] = {
        {"a program older than the database",
         QStringLiteral("INSERT INTO atualizacao_passo (passo, descricao, feito) VALUES (%1, "
                        "'Um passo de uma versão mais nova', NOW())")
             .arg(program + 1),
         QStringLiteral("DELETE FROM atualizacao_passo WHERE passo = %1").arg(program + 1),
         program + 1,
         QStringLiteral("O banco de dados da loja foi atualizado por uma versão mais nova do "
                        "programa (versão %1 do banco; este programa é da versão %2), e este "
                        "programa não trabalha nele. Atualize o programa deste computador para a "
                        "versão do servidor: na pasta do programa, traga a versão nova e rode "
                        "bash scripts/run.sh."),
         QStringLiteral("Programa Desatualizado")},
        {"a program newer than the database",
         QStringLiteral("UPDATE atualizacao_passo SET passo = -passo WHERE passo = %1")
             .arg(program),
         QStringLiteral("UPDATE atualizacao_passo SET passo = -passo WHERE passo = %1")
             .arg(-program),
         program - 1,
         QStringLiteral("O banco de dados da loja ainda não foi atualizado para esta versão do "
                        "programa (versão %1 do banco; este programa é da versão %2), e este "
                        "programa não trabalha nele. No servidor, traga esta versão para a pasta "
                        "do programa e rode bash scripts/run.sh: a atualização termina o que "
                        "ficou por fazer. Depois abra o programa de novo."),
         QStringLiteral("Banco de Dados Desatualizado")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.run(c.change);
        struct TakenBack {
            Connection& server;
            const QString& back;
            ~TakenBack() { server.run(back); }
        } takenBack{server, c.back};
        const QString refused = c.refused.arg(c.database).arg(program);

        const Refused atStart = startAgainst(test::TestDatabase::shared().settings());
        EXPECT_FALSE(atStart.windowMade);
        ASSERT_EQ(atStart.shown.size(), 1u);
        EXPECT_EQ(atStart.shown[0].text, refused);
        EXPECT_EQ(atStart.shown[0].caption, c.caption);

        test::ScriptedDialogs dialogs;
        dialogs.answer(DialogResult::Ok);
        Tdm module(test::TestDatabase::shared().settings());
        Tdm* previous = qv::dm;
        qv::dm = &module;
        EXPECT_FALSE(ReconnectDatabase());
        qv::dm = previous;
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].text, refused);
        EXPECT_EQ(dialogs.shown()[0].icon, DialogIcon::Warning);
        EXPECT_FALSE(module.ZConnection1.isOpen());
    }
}

TEST(StartUp, ReconnectDatabaseWarnsWhileTheServerIsDownAndWorksAfter) {
    test::ScriptedDialogs dialogs;
    ConnectionSettings down = test::TestDatabase::shared().settings();
    down.port = 1;
    Tdm module(down);
    Tdm* previous = qv::dm;
    qv::dm = &module;
    dialogs.answer(DialogResult::Ok);
    EXPECT_FALSE(ReconnectDatabase());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(
        QStringLiteral("Não foi possível conectar ao servidor de banco de dados %1:1.")
            .arg(down.host)))
        << dialogs.shown()[0].text.toStdString();
    EXPECT_TRUE(dialogs.shown()[0].text.endsWith(QStringLiteral("\n\nTente Novamente")));
    EXPECT_EQ(dialogs.shown()[0].icon, DialogIcon::Warning);
    EXPECT_FALSE(module.ZConnection1.isOpen());

    module.ZConnection1.setSettings(test::TestDatabase::shared().settings()); // the server is back
    EXPECT_TRUE(ReconnectDatabase());
    EXPECT_EQ(dialogs.shown().size(), 1u);
    module.ZConnection1.close();
    module.clientes.open(); // the next query finds the connection open again
    EXPECT_TRUE(module.ZConnection1.isOpen());
    qv::dm = previous;
}
