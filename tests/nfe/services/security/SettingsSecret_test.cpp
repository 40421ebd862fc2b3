// A secret in a settings file (the certificate's password, the CSC) under
// the key kept apart: encrypted and sealed, so that neither guessing from
// the stored bytes nor a change to them yields a password.
#include "nfe/services/security/ScrambledSecret.h"

#include <QCryptographicHash>
#include <QStringList>
#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

const QString kKey = QStringLiteral("00112233445566778899aabbccddeeff");

// The form older builds wrote: the secret combined with the key's
// characters, behind a tag of the key.
QString OlderForm(const QString& secret, const QString& key) {
    const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    return QLatin1Char('$') + tag + QLatin1Char('$') +
           QString::fromLatin1(CombineWithKey(secret.toUtf8(), key.toUtf8()).toBase64());
}

} // namespace

TEST(SettingsSecret, ASecretIsEncryptedAfreshEachTimeAndReadBackWithItsKey) {
    for (const QString& secret : {QStringLiteral("senha-da-loja"), QStringLiteral("Çé€ 1"),
                                  QString(1000, QLatin1Char('x'))}) {
        const QString first = SecretForIni(secret, kKey, PlainForm::Base64);
        const QString second = SecretForIni(secret, kKey, PlainForm::Base64);
        EXPECT_TRUE(first.startsWith(QStringLiteral("$AES-256-GCM$"))) << first.toStdString();
        EXPECT_NE(first, second) << "a fresh nonce each time";
        EXPECT_FALSE(first.contains(secret));
        QString problem = QStringLiteral("unset");
        EXPECT_EQ(SecretFromIni(first, kKey, PlainForm::Base64, &problem), secret);
        EXPECT_EQ(problem, QString());
        EXPECT_EQ(SecretFromIni(second, kKey, PlainForm::Text), secret);
    }
    // Nothing to hide, nothing kept; without a key, the plain forms.
    EXPECT_EQ(SecretForIni(QString(), kKey, PlainForm::Text), QString());
    EXPECT_EQ(SecretForIni(QStringLiteral("abc"), QString(), PlainForm::Text),
              QStringLiteral("abc"));
    EXPECT_EQ(SecretForIni(QStringLiteral("abc"), QString(), PlainForm::Base64),
              QStringLiteral("YWJj"));
}

TEST(SettingsSecret, AChangedTextOrAnotherKeyReadsEmptyWithItsReason) {
    const QString stored = SecretForIni(QStringLiteral("senha-da-loja"), kKey, PlainForm::Text);
    QStringList wrong;
    // Every byte of the nonce, the ciphertext and the tag changed in turn,
    // the text cut, and other keys (another file, none, one character apart).
    const QByteArray sealed = QByteArray::fromBase64(stored.mid(13).toLatin1());
    for (qsizetype i = 0; i < sealed.size(); ++i) {
        QByteArray changed = sealed;
        changed[i] = char(changed[i] ^ 0x01);
        wrong << QStringLiteral("$AES-256-GCM$") + QString::fromLatin1(changed.toBase64());
    }
    wrong << stored.left(stored.size() - 4) << stored.left(20) << QStringLiteral("$AES-256-GCM$")
          << QStringLiteral("$AES-256-GCM$não é base64");
    for (const QString& text : wrong) {
        QString problem;
        EXPECT_EQ(SecretFromIni(text, kKey, PlainForm::Text, &problem), QString())
            << text.toStdString();
        EXPECT_TRUE(problem.contains(QStringLiteral("arquivo de chave (.key)")))
            << text.toStdString();
    }
    for (const QString& key : {QStringLiteral("ffeeddccbbaa99887766554433221100"), QString(),
                               QStringLiteral("00112233445566778899aabbccddeefe")}) {
        QString problem;
        EXPECT_EQ(SecretFromIni(stored, key, PlainForm::Text, &problem), QString());
        EXPECT_FALSE(problem.isEmpty()) << key.toStdString();
    }
}

TEST(SettingsSecret, TheFormsOfOlderFilesAreStillRead) {
    const QString secret = QStringLiteral("senha-da-loja");
    QString problem;
    EXPECT_EQ(SecretFromIni(OlderForm(secret, kKey), kKey, PlainForm::Base64, &problem), secret);
    EXPECT_EQ(problem, QString());
    // Under another key: not guessed at.
    EXPECT_EQ(
        SecretFromIni(OlderForm(secret, kKey), QStringLiteral("outra"), PlainForm::Text, &problem),
        QString());
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_EQ(SecretFromIni(QStringLiteral("c2VuaGE="), kKey, PlainForm::Base64, &problem),
              QStringLiteral("senha"));
    EXPECT_EQ(SecretFromIni(QStringLiteral("CSC123"), kKey, PlainForm::Text, &problem),
              QStringLiteral("CSC123"));
    EXPECT_EQ(problem, QString());
}
