#pragma once

// The shop's component (ComponentSamples) wired to a fake tax authority on
// 127.0.0.1: a services INI whose addresses are the authority's routes, the
// traces saved in a folder of the test, the program clock pinned and every
// wait moving it instead of sleeping; and the answers the authority gives.

#include "nfe/services/component/ServiceWait.h"
#include "nfe/services/webservices/TWebServices.h"
#include "platform/locale/Clock.h"
#include "tests/nfe/services/component/ComponentSamples.h"
#include "tests/nfe/services/webservices/AuthorityAnswers.h"
#include "tests/support/nfe/FakeAuthority.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qv::nfe::samples {

// The NFC-e of the acceptance example: number 123, January 2024.
inline const QString kKey = QStringLiteral("35240111222333000181650010000001231123456783");

inline QString ServicesIniFor(const qv::test::FakeAuthority& authority) {
    const auto url = [&](const char* path) { return authority.Url(QLatin1String(path)); };
    QString ini;
    for (const char* model : {"NFe", "NFCe"}) {
        ini += QStringLiteral("[%1_SP_H]\n").arg(QLatin1String(model));
        ini += QStringLiteral("NfeStatusServico_4.00=") + url("/status") + QLatin1Char('\n');
        ini += QStringLiteral("NfeAutorizacao_4.00=") + url("/autorizacao") + QLatin1Char('\n');
        ini +=
            QStringLiteral("NfeRetAutorizacao_4.00=") + url("/retautorizacao") + QLatin1Char('\n');
        ini += QStringLiteral("NfeConsultaProtocolo_4.00=") + url("/consulta") + QLatin1Char('\n');
        ini += QStringLiteral("NfeInutilizacao_4.00=") + url("/inutilizacao") + QLatin1Char('\n');
        ini += QStringLiteral("RecepcaoEvento_1.00=") + url("/evento") + QLatin1Char('\n');
        ini += QStringLiteral("[%1_AN_H]\n").arg(QLatin1String(model));
        ini += QStringLiteral("RecepcaoEvento_1.00=") + url("/evento-an") + QLatin1Char('\n');
        ini +=
            QStringLiteral("NFeDistribuicaoDFe_1.01=") + url("/distribuicao") + QLatin1Char('\n');
    }
    ini += QStringLiteral("[NFCe_SP_H]\nURL-QRCode_2.00=https://qr.test/qrcode\n"
                          "URL-ConsultaNFCe=https://qr.test/consulta\n"
                          "[NFe_SVRS_H]\nNfeStatusServico_4.00=https://svrs.test/status\n");
    return ini;
}

// A clock pinned at the start, moved by every wait; the waits are kept.
class PinnedClock {
public:
    PinnedClock() {
        qv::Clock::setFixed(QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0)));
        ServiceWait::SetSleep([this](int ms) {
            Waits.push_back(ms);
            qv::Clock::setFixed(qv::Clock::now().addMSecs(ms));
            if (OnSleep)
                OnSleep(ms);
        });
    }
    ~PinnedClock() {
        ServiceWait::SetSleep({});
        qv::Clock::reset();
    }
    std::vector<int> Waits;
    std::function<void(int)> OnSleep;
};

class AuthorityTest : public ::testing::Test {
protected:
    void SetUp() override {
        component = MakeComponent(dir.path());
        Settings().WebServices().SetParams(ServicesIniFor(authority).split(QLatin1Char('\n')));
        Settings().Arquivos().SetPathSalvar(dir.filePath(QStringLiteral("docs")) +
                                            QLatin1Char('/'));
        component->OnStatusChange = [this](TQvDFe& c) {
            statuses.push_back(static_cast<TQvNFe&>(c).Status());
        };
    }
    void TearDown() override { qv::SetDataFolder(QString()); }

    TConfiguracoesNFe& Settings() { return component->Configuracoes(); }
    TWebServices& Services() { return component->WebServices(); }

    // A SOAP response holding the message in nfeResultMsg.
    static QByteArray Soap(const QString& message, const QString& prefix = QStringLiteral("soap")) {
        return SoapEnvelope(message, prefix);
    }
    static qv::test::ScriptedAnswer Answer(const QString& message) {
        return qv::test::ScriptedAnswer{200, Soap(message)};
    }

    QTemporaryDir dir;
    PinnedClock clock;
    qv::test::FakeAuthority authority;
    std::unique_ptr<TQvNFe> component;
    std::vector<int> statuses;
};

// The NFC-e of the key kKey.
inline NotaFiscal& AddKeyNFCe(TQvNFe& component) {
    NotaFiscal& note = AddNFCe(component);
    note.Document.ide.nNF = 123;
    note.Document.ide.dhEmi = QDateTime(QDate(2024, 1, 15), QTime(9, 30, 0));
    return note;
}

inline QString Body(const qv::test::RecordedRequest& request) {
    return QString::fromUtf8(request.Body);
}

// The authority checks each note it receives (its schema, its signature
// and its QR code) and authorises it: an NFC-e at once, an NF-e through its
// receipt.
inline void AuthoriseEveryNote(qv::test::FakeAuthority& authority) {
    qv::test::CheckSettings checks;
    checks.TrustedCaPem = qv::test::TestPki::Get().CaPem;
    checks.CscByToken.insert(1, kCsc);
    authority.CheckRoute(QStringLiteral("/autorizacao"), checks, {});
    const auto authorised = [](const QString& key) {
        return Protocol(key, 100, QStringLiteral("Autorizado o uso da NF-e"), QString());
    };
    authority.AnswerWith(QStringLiteral("/autorizacao"), [=](const qv::test::RecordedRequest& r) {
        const QString key = SentKey(r.Body);
        return qv::test::ScriptedAnswer{200, SoapEnvelope(key.mid(20, 2) == QLatin1String("65")
                                                              ? SyncAuthorisation(authorised(key))
                                                              : BatchReceipt())};
    });
    authority.AnswerWith(QStringLiteral("/retautorizacao"), [&authority, authorised](
                                                                const qv::test::RecordedRequest&) {
        QString key;
        for (const auto& sent : authority.Requests())
            if (sent.Path == "/autorizacao")
                key = SentKey(sent.Body);
        return qv::test::ScriptedAnswer{
            200,
            SoapEnvelope(ReceiptAnswer(104, QStringLiteral("Lote processado"), authorised(key)))};
    });
}

} // namespace qv::nfe::samples
