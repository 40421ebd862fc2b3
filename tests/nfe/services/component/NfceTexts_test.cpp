// The NFC-e texts of the component: the QR code with its hash, the consult
// address, and the contingency data code printed on the DANFE.
#include "tests/nfe/services/component/ComponentSamples.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

// The 44 digits read: state 35, year and month 2401, the CNPJ, model 65, series 001, number
// 000000123, emission type 1, code 12345678 and check digit 3. In the offline key the emission
// type is 9, which also turns the check digit into 9.
const QString kKey = QStringLiteral("35240111222333000181650010000001231123456783");
// The same note issued offline (emission-type digit 9).
const QString kOfflineKey = QStringLiteral("35240111222333000181650010000001239123456789");

// Fixture with the component set to the NFC-e model. As elsewhere, the folder is declared before
// the component so that it outlives it, and TearDown resets the data folder.
class NfceTexts : public ::testing::Test {
protected:
    void SetUp() override { component = samples::MakeComponent(dir.path(), TqvModeloDF::moNFCe); }
    void TearDown() override { qv::SetDataFolder(QString()); }

    // Fixes all the values but key, state and recipient, so two results differ by these alone. The
    // digest is given as Base64 text, and the codes carry the hexadecimal form of that text's
    // characters, not of the decoded bytes: "dGVzdA==" gives 64 47 56 7a 64 41 3d 3d.
    QString QrCode(const QString& key, int cUF, const QString& recipient = QString()) {
        return component->BuildNfceQrCode(cUF, TqvTipoAmbiente::taHomologacao, key, recipient,
                                          QDateTime(QDate(2024, 1, 14), QTime(15, 30, 0)),
                                          Fixed4(10.5), Fixed4(1.89), QStringLiteral("dGVzdA=="),
                                          4.0);
    }

    QTemporaryDir dir;
    std::unique_ptr<TQvNFe> component;
};

} // namespace

TEST_F(NfceTexts, QrCodeVersion2) {
    // An online code holds the key, QR version 2, environment 2 (homologation), the token number
    // without its leading zeros, so "000001" becomes 1, and the hash.
    EXPECT_EQ(QrCode(kKey, 35),
              QStringLiteral("https://qr.test/qrcode?p=") + kKey +
                  QStringLiteral("|2|2|1|F8E3712166CB20AA637FE920AF12B1A085651752"));
    const QString offline = QrCode(kOfflineKey, 35);
    EXPECT_TRUE(offline.startsWith(QStringLiteral("https://qr.test/qrcode?p=") + kOfflineKey +
                                   QStringLiteral("|2|2|")));
    // An offline code adds the day of issue, the total and the digest before the token. The
    // builder can tell the two forms apart by the key alone, since the other arguments are the
    // same in both calls.
    EXPECT_TRUE(offline.endsWith(
        QStringLiteral("|14|10.50|6447567a64413d3d|1|366253A8FD63AC0993BDCEE4122CBFC640AF3F07")))
        << offline.toStdString();
}

TEST_F(NfceTexts, QrCodeVersion1) {
    component->Configuracoes().Geral().VersaoQRCode = TqvVersaoQrCode::veqr100;
    // MG's address already carries a query; its hexadecimal texts stay upper case.
    const QString mgKey = QStringLiteral("31") + kKey.mid(2);
    // MG has no 1.00 entry in the test INI, so its entry without a version is used; SP has one of
    // its own, which is why its address ends in /v1.
    const QString mg = QrCode(mgKey, 31);
    // The date passed in has no offset of its own; the -03:00 comes from the component's manual
    // time zone.
    const QString dateHex =
        QString::fromLatin1(QByteArray("2024-01-14T15:30:00-03:00").toHex().toUpper());
    const QString expectedPayload =
        QStringLiteral("chNFe=") + mgKey + QStringLiteral("&nVersao=100&tpAmb=2&dhEmi=") + dateHex +
        QStringLiteral("&vNF=10.50&vICMS=1.89&digVal=6447567A64413D3D&cIdToken=000001");
    // The address already contains a question mark, so the parameters are joined with an
    // ampersand; SP's address has none and gets the question mark.
    EXPECT_EQ(mg.section(QStringLiteral("&cHashQRCode="), 0, 0),
              QStringLiteral("https://mg.test/qr?tipo=nfce&") + expectedPayload);
    // The SHA-1 runs over the parameters followed directly by the CSC, without the address or the
    // ampersand before cHashQRCode. The CSC goes into the hash but never into the address.
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash((expectedPayload + samples::kCsc).toUtf8(),
                                                     QCryptographicHash::Sha1)
                                .toHex()
                                .toUpper());
    EXPECT_EQ(mg.section(QStringLiteral("&cHashQRCode="), 1), hash);

    // A recipient is named; SP writes its hexadecimal texts in lower case.
    const QString sp = QrCode(kKey, 35, QStringLiteral(" 12345678909 "));
    EXPECT_TRUE(sp.startsWith(QStringLiteral("https://qr.test/v1?chNFe=") + kKey +
                              QStringLiteral("&nVersao=100&tpAmb=2&cDest=12345678909&dhEmi=") +
                              dateHex.toLower()))
        << sp.toStdString();
    // The last 40 characters are the SHA-1 in hexadecimal; they stay upper case even where the
    // date is lower.
    EXPECT_EQ(sp.right(40), sp.right(40).toUpper());
}

TEST_F(NfceTexts, WithoutTheShopsCscNoQrCodeIsMade) {
    // A code hashed with anything but the shop's own CSC never verifies.
    struct Case {
        const char* id;
        const char* csc;
    };
    // Three ways to lack a token: a number without a CSC, a CSC with number 0, and neither. The
    // address is configured in each, so the failure can come from the token alone.
    for (const Case& c : {Case{"1", ""}, Case{"0", "ABCDEF0123456789"}, Case{"", ""}}) {
        component->Configuracoes().Geral().SetIdCSC(QLatin1String(c.id));
        component->Configuracoes().Geral().SetCSC(QLatin1String(c.csc));
        EXPECT_EQ(samples::FailureMessage<EQvNFeException>([&] { QrCode(kKey, 35); }),
                  TQvNFe::kNfceTokenMissing)
            << c.id << "/" << c.csc;
    }
}

TEST_F(NfceTexts, ConsultAddressFollowsTheQrCodeVersion) {
    // SP's entry carries no version and MG's is marked 2.00; both serve QR version 2. The 4.0
    // passed in is the layout's version and does not pick the entry.
    EXPECT_EQ(component->NfceConsultUrl(35, TqvTipoAmbiente::taHomologacao, 4.0),
              QStringLiteral("https://qr.test/consulta"));
    EXPECT_EQ(component->NfceConsultUrl(31, TqvTipoAmbiente::taHomologacao, 4.0),
              QStringLiteral("https://mg.test/consulta"));
    component->Configuracoes().Geral().VersaoQRCode = TqvVersaoQrCode::veqr100;
    // Only a 2.00 key: version 1 finds no key of its own and no bare one.
    EXPECT_THROW(component->NfceConsultUrl(31, TqvTipoAmbiente::taHomologacao, 4.0),
                 EQvDFeException);
}

TEST(ContingencyDataCode, ThirtySixDigitsWithTheirCheckDigit) {
    struct Case {
        const char* name;
        const char* recipient;
        const char* uf;
        TqvTipoEmissao emission;
        double total;
        double icms;
        double st;
        // Offset 17 skips the state (2 digits), the emission type (1) and the recipient's document
        // (14), so the part begins at the total.
        int at;           // where `part` stands in the code
        const char* part; // the whole code when `at` is 0
    };
    // The first code reads: 35, emission type 5, the CNPJ, 1234.56 as 00000000123456 cents, 1 for
    // ICMS present, 2 for no ST, day 14 and check digit 2. A foreign recipient gives state 99 and
    // fourteen zeros. In the third case 0.99 becomes 99 cents, followed by 2 and 1, as ICMS is
    // zero and ST is not.
    const Case cases[] = {
        // The recipient typed with its punctuation still gives its digits.
        {"FSDA", "11.222.333/0001-81", "SP", TqvTipoEmissao::teFSDA, 1234.56, 10, 0, 0,
         "355112223330001810000000012345612142"},
        {"foreign recipient", "", "EX", TqvTipoEmissao::teContingencia, 100, 0, 0, 0,
         "99200000000000000"},
        {"cents, ST", "12345678909", "SP", TqvTipoEmissao::teNormal, 0.99, 0, 5, 17,
         "0000000000009921"},
        {"half cent down to even", "12345678909", "SP", TqvTipoEmissao::teNormal, 0.125, 0, 0, 17,
         "00000000000012"},
        {"half cent up to even", "12345678909", "SP", TqvTipoEmissao::teNormal, 0.135, 0, 0, 17,
         "00000000000014"},
    };
    for (const Case& c : cases) {
        TNFe nfe;
        nfe.ide.tpNF = TqvTpNF::tnSaida;
        nfe.ide.tpEmis = c.emission;
        nfe.ide.dhEmi = QDateTime(QDate(2024, 1, 14), QTime(9, 0));
        // The issuer's city is in state 41 and the recipient's in 35. The expected code starts
        // with 35, so for this outgoing note the state is the recipient's.
        nfe.emit.enderEmit.cMun = 4106902;
        nfe.dest.CNPJ_CPF = QString::fromLatin1(c.recipient);
        nfe.dest.enderDest.UF = QString::fromLatin1(c.uf);
        nfe.dest.enderDest.cMun = 3550308;
        nfe.total.ICMSTot.vNF = c.total;
        nfe.total.ICMSTot.vICMS = c.icms;
        nfe.total.ICMSTot.vST = c.st;
        const QString code = TQvNFe::BuildContingencyDataCode(nfe);
        EXPECT_EQ(code.size(), 36) << c.name;
        EXPECT_EQ(code.mid(c.at, int(qstrlen(c.part))), QString::fromLatin1(c.part)) << c.name;
    }
}
