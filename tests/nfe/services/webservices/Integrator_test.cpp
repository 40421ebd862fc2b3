// The fiscal integrator's file exchange against a fake integrator thread:
// the command written as ".tmp" and renamed ".xml", the answer found by its
// session number, a command not taken written again, the time-outs on the
// program clock; and an NFC-e service sent through it.
#include "nfe/model/TLeitor.h"
#include "nfe/services/component/TQvIntegrador.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace qv::nfe;
using namespace qv::nfe::samples;

namespace {

// A fiscal integrator on its own thread. Driven step by step (each step
// runs on the thread and is waited for), or free-running.
class FakeIntegrator {
public:
    // Keeps only the two paths and creates nothing; the folders have to exist before the first
    // pass.
    FakeIntegrator(const QString& input, const QString& output) : input_(input), output_(output) {}
    // A std::thread destroyed while joinable ends the program, so the loop is told to stop and is
    // waited for. If Run was not called there is nothing to join.
    ~FakeIntegrator() {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }

    // Put raw into the Resposta element of each answer; the sender splits the text inside retorno
    // at the bars.
    QString Answer = QStringLiteral("<retorno>1|AP|ok</retorno>");
    QDateTime TakeFrom; // commands are left alone before this moment (program clock)
    // When set, commands stay in the folder, but their names still go into Seen.
    bool Silent = false;
    QStringList Taken; // names of the command files taken
    QStringList Seen;  // names found in the input folder, every step

    // One pass on the integrator's thread.
    void Step() {
        // The task passes an exception of the pass on to get(). Since the caller waits for the
        // thread, the lists can be read after the step without a lock.
        std::packaged_task<void()> task([this] { Pass(); });
        std::future<void> done = task.get_future();
        std::thread worker(std::move(task));
        worker.join();
        done.get();
    }
    // Passes on the thread until stopped.
    void Run() {
        // Set before the thread starts; otherwise the loop could find it false and end at once.
        // While the loop runs, the public members are shared without a lock, so a test should
        // leave them alone.
        running_ = true;
        thread_ = std::thread([this] {
            while (running_) {
                Pass();
                std::this_thread::yield();
            }
        });
    }

private:
    void Pass() {
        // One listing serves both loops, so a file that arrives during the pass waits for the
        // next.
        const QStringList names = QDir(input_).entryList(QDir::Files, QDir::Name);
        for (const QString& name : names) {
            if (!Seen.contains(name))
                Seen << name;
        }
        // Stands after the recording of names, so commands that are left alone still show in Seen.
        // An invalid TakeFrom, the default, means no waiting.
        if (Silent || (TakeFrom.isValid() && qv::Clock::now() < TakeFrom))
            return;
        for (const QString& name : names) {
            // A command still being written has the name .tmp and is passed over until it is
            // renamed.
            if (!name.endsWith(QLatin1String(".xml")))
                continue;
            QFile file(QDir(input_).filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            TLeitor reader;
            reader.Arquivo = QString::fromUtf8(file.readAll());
            file.close();
            // The command is gone before its answer exists, as the sender may look for the answer
            // at any moment.
            file.remove();
            Taken << name;
            // Narrows the reader to the identifier group, so that the Valor read next is the
            // session number.
            reader.ExtractGroup(1, QStringLiteral("Identificador"));
            const QString number = reader.ReadField(fkText, QStringLiteral("Valor")).toString();
            QFile answer(QDir(output_).filePath(QStringLiteral("resposta-") + number +
                                                QStringLiteral(".xml")));
            answer.open(QIODevice::WriteOnly);
            // Valor occurs twice: the one under Identificador repeats the session number, by which
            // the sender knows its answer, and the one under IntegradorResposta is a plain result
            // text.
            answer.write((QStringLiteral("<Integrador><Identificador><Valor>") + number +
                          QStringLiteral("</Valor></Identificador><IntegradorResposta><Codigo>AP"
                                         "</Codigo><Valor>ok</Valor></IntegradorResposta>"
                                         "<Resposta>") +
                          Answer + QStringLiteral("</Resposta></Integrador>"))
                             .toUtf8());
        }
    }

    QString input_;
    QString output_;
    // Atomic because the destructor writes it on one thread while the loop reads it on another.
    std::atomic<bool> running_{false};
    std::thread thread_;
};

class Integrator : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(integrador.PastaInput());
        QDir().mkpath(integrador.PastaOutput());
        // A fixed session number makes the file names and the answers predictable.
        integrador.OnGetNumeroSessao = [](int& number) { number = 4242; };
        // This name returns in the command's file name in lower case and with an h in front:
        // hnfestatusservico2soap12.
        integrador.SetMethodName(QStringLiteral("NfeStatusServico2Soap12"), true);
        integrador.NomeComponente = QStringLiteral("NFCE");
    }
    // The data folder is a setting of the whole program; without the reset, later tests would
    // point at a deleted folder.
    void TearDown() override { qv::SetDataFolder(QString()); }

    // The order of these members matters: the temporary folder, then the data folder set to it,
    // then the integrator that takes its paths from there, then the fake that copies them.
    // Destruction runs backwards, so the fake's thread ends before the folder is removed.
    QTemporaryDir dir;
    // The data folder is the test's before the integrator takes its folders.
    struct DataFolderOf {
        explicit DataFolderOf(const QTemporaryDir& d) { qv::SetDataFolder(d.path()); }
    } dataFolder{dir};
    TQvIntegrador integrador;
    FakeIntegrator fake{integrador.PastaInput(), integrador.PastaOutput()};
};

TEST_F(Integrator, TheAnswerOfItsSessionIsTakenAndOthersLeft) {
    EXPECT_TRUE(integrador.PastaInput().endsWith(QStringLiteral("/Integrador/Input/")));
    // An answer left over from session 777, which the exchange under session 4242 must neither
    // take nor delete.
    const QString stale = QDir(integrador.PastaOutput()).filePath(QStringLiteral("antiga.xml"));
    QFile file(stale);
    file.open(QIODevice::WriteOnly);
    file.write("<Integrador><Identificador><Valor>777</Valor></Identificador></Integrador>");
    file.close();

    PinnedClock clock;
    // Each sleep of the waiting sender becomes one step of the fake, so both sides take turns in a
    // fixed order and no real time passes.
    clock.OnSleep = [&](int) { fake.Step(); };
    integrador.Parametros << QStringLiteral("versaoDados=4.00");
    EXPECT_EQ(integrador.SendCommand(true), QStringLiteral("1|AP|ok"));
    EXPECT_EQ(integrador.Respostas,
              (QStringList{QStringLiteral("1"), QStringLiteral("AP"), QStringLiteral("ok")}));
    ASSERT_EQ(fake.Taken.size(), 1);
    EXPECT_TRUE(fake.Taken.first().startsWith(QStringLiteral("hnfestatusservico2soap12-")));
    EXPECT_TRUE(fake.Taken.first().endsWith(QStringLiteral("-4242.xml")));
    // By the first sleep the command already has its final name, so no step comes upon a .tmp
    // file.
    for (const QString& name : fake.Seen)
        EXPECT_FALSE(name.endsWith(QLatin1String(".tmp"))) << name.toStdString();
    EXPECT_TRUE(QFile::exists(stale));
    // The answer of session 4242 is removed once read; only the old one stays.
    EXPECT_EQ(QDir(integrador.PastaOutput()).entryList(QDir::Files),
              QStringList{QStringLiteral("antiga.xml")});
    // The session number is put in front of the parameter the test had added before.
    EXPECT_TRUE(integrador.Parametros.first() == QStringLiteral("numeroSessao=4242"));
}

TEST_F(Integrator, ACommandNotTakenIsWrittenAgainAfterFiveSeconds) {
    PinnedClock clock;
    // Six seconds lie beyond the five after which the command is written again, so the first
    // writing cannot be the one taken.
    fake.TakeFrom = qv::Clock::now().addSecs(6);
    clock.OnSleep = [&](int) { fake.Step(); };
    EXPECT_EQ(integrador.SendCommand(true), QStringLiteral("1|AP|ok"));
    ASSERT_EQ(fake.Taken.size(), 1);
    // Written again with the time of the second writing.
    EXPECT_TRUE(fake.Taken.first().endsWith(QStringLiteral("-4242-100005.xml")))
        << fake.Taken.first().toStdString();
    EXPECT_TRUE(fake.Seen.contains(fake.Taken.first()));
    // The first writing is withdrawn as well; left behind, it would be carried out a second time.
    EXPECT_TRUE(QDir(integrador.PastaInput()).entryList(QDir::Files).isEmpty());
}

TEST_F(Integrator, NoAnswerEndsAtTheTimeOutOfAtLeastTwentyFiveSeconds) {
    // Of each pair the first number is the time-out set and the second the one that holds: 10 is
    // raised to 25, while 30 stays.
    for (const auto& [timeout, seconds] : {std::pair{10, 25}, std::pair{30, 30}}) {
        SCOPED_TRACE(timeout);
        PinnedClock clock;
        fake.Silent = true;
        integrador.SetTimeout(timeout);
        const QDateTime start = qv::Clock::now();
        try {
            integrador.SendCommand(true);
            ADD_FAILURE() << "no failure";
        } catch (const EComandoIntegradorException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Sem Resposta do Integrador"));
        }
        const qint64 waited = start.msecsTo(qv::Clock::now());
        // Measured on the pinned clock, the end must fall within 200 ms after the limit: from
        // 25000 to 25199 ms in the first round.
        EXPECT_GE(waited, seconds * 1000);
        EXPECT_LT(waited, seconds * 1000 + 200);
        EXPECT_TRUE(integrador.ErroTimeout());
        // A command without an answer is taken back, so that an integrator starting later does not
        // carry it out.
        EXPECT_TRUE(QDir(integrador.PastaInput()).entryList(QDir::Files).isEmpty());
    }
}

// The one exchange on real time: the integrator runs by itself.
TEST_F(Integrator, AFreeRunningIntegratorAnswersOnRealTime) {
    // No clock is pinned here, so the sender really sleeps; the fake's destructor ends the loop
    // when the test is over.
    fake.Run();
    EXPECT_EQ(integrador.SendCommand(true), QStringLiteral("1|AP|ok"));
}

class IntegratorRoute : public AuthorityTest {};

TEST_F(IntegratorRoute, AnNfceServiceGoesThroughTheIntegrator) {
    TQvIntegrador integrador;
    QDir().mkpath(integrador.PastaInput());
    QDir().mkpath(integrador.PastaOutput());
    FakeIntegrator fake(integrador.PastaInput(), integrador.PastaOutput());
    clock.OnSleep = [&](int) { fake.Step(); };
    component->SetIntegrador(&integrador);
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFCe);
    const QByteArray soap = Soap(StatusAnswer(107, QStringLiteral("Serviço em Operação")));
    // The SOAP answer is the seventh part, in Base64, whose alphabet has no bar and so does not
    // disturb the splitting.
    fake.Answer = QStringLiteral("<retorno>1|AP|ok|a|b|c|") + QString::fromLatin1(soap.toBase64()) +
                  QStringLiteral("</retorno>");
    EXPECT_TRUE(Services().StatusService.Execute());
    EXPECT_EQ(Services().StatusService.cStat, 107);
    // The status was read from the integrator's answer alone: the authority was not asked.
    EXPECT_TRUE(authority.Requests().empty());
    // The test sets neither name, so both were filled in by the service on its way through the
    // integrator.
    EXPECT_EQ(integrador.NomeComponente, QStringLiteral("NFCE"));
    EXPECT_EQ(integrador.NomeMetodo, QStringLiteral("HNfeStatusServico2Soap12"));

    // Six parts carry no answer.
    fake.Answer = QStringLiteral("<retorno>1|AP|ok|a|b|c</retorno>");
    EXPECT_TRUE(FailureMessage([&] {
                    Services().StatusService.Execute();
                }).endsWith(QStringLiteral("Resposta do Integrador inválida")));

    // An NF-e goes to the authority, the integrator staying attached.
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    authority.Answer(QStringLiteral("/status"), Answer(StatusAnswer(107, QStringLiteral("ok"))));
    EXPECT_TRUE(Services().StatusService.Execute());
    // One request in all, that of the NF-e just sent; the two NFC-e calls before it left none.
    EXPECT_EQ(authority.Requests().size(), 1u);
    EXPECT_EQ(component->Integrador(), &integrador);
    // The integrator is a local and goes before the fixture's component does, so the pointer is
    // taken back while it is still valid.
    component->SetIntegrador(nullptr);
}

} // namespace
