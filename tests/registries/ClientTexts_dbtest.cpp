// The client steps refuse what the columns would cut or should not hold:
// a text longer than its column, letters in a phone or a CEP; the refusal
// names the field and nothing is written.
#include "registries/ClientRecords.h"
#include "registries/QuickClientRegistration.h"
#include "tests/registries/RegistryFixture.h"

#include <functional>

using namespace qv;

namespace {

// Fixture for the checks made before a client is written, shared by the full registry and the
// quick registration.
class ClientTextsTest : public qv::test::RegistryFixture {
protected:
    // A client that passes every check. The cases alter one field of a copy, so a refusal can only
    // come from that field.
    static ClientData valid() {
        ClientData d;
        d.cpf = QStringLiteral("12345678909");
        d.nome = QStringLiteral("MARIA DA SILVA");
        d.cep = QStringLiteral("01001000");
        d.fone1 = QStringLiteral("11987654321");
        d.obs = QString(100, QLatin1Char('O')); // the column's width, whole
        return d;
    }
    // Counted after the refusals, to show that no row was added.
    int clients() { return scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(); }
    // `n` characters outside the Basic Multilingual Plane, two UTF-16 units
    // each (😀).
    static QString emoji(int n) {
        // A code point above U+FFFF, which QString stores as a surrogate pair: emoji(100) has a
        // size() of 200 but counts as 100 characters. The length 1 must be passed because the
        // single code point has no terminator.
        const char32_t face = 0x1F600;
        return QString::fromUcs4(&face, 1).repeated(n);
    }
};

TEST_F(ClientTextsTest, TheRegistryRefusesLongTextsAndLettersInPhonesAndCep) {
    const QString tenThousand(10000, QLatin1Char('A'));
    // Each entry spoils one field and gives the exact message, caption included. The limits are
    // probed closely: the note goes from 100 to 101 letters, the e-mail has 41 against 40, the CEP
    // nine digits against eight.
    const struct {
        std::function<void(ClientData&)> spoil;
        const char* message;
    } cases[] = {
        {[](ClientData& d) { d.nome = QStringLiteral(" "); }, "Preencha o campo Cliente"},
        {[&](ClientData& d) { d.nome = tenThousand; },
         "O campo Cliente aceita no máximo 70 caracteres"},
        {[&](ClientData& d) { d.endereco = tenThousand; },
         "O campo Endereço aceita no máximo 70 caracteres"},
        {[](ClientData& d) { d.obs += QLatin1Char('O'); },
         "O campo Observação aceita no máximo 100 caracteres"},
        {[](ClientData& d) { d.obs = emoji(101); },
         "O campo Observação aceita no máximo 100 caracteres"},
        {[](ClientData& d) { d.email = QString(41, QLatin1Char('e')); },
         "O campo E-mail aceita no máximo 40 caracteres"},
        {[](ClientData& d) { d.fone1 = QStringLiteral("11ABC4321"); },
         "O campo Telefone 1 aceita só dígitos"},
        {[](ClientData& d) { d.fone3 = QStringLiteral("(11)3333-4444"); },
         "O campo Telefone 3 aceita só dígitos"},
        {[](ClientData& d) { d.cep = QStringLiteral("0100I000"); },
         "O campo CEP aceita só dígitos"},
        {[](ClientData& d) { d.cep = QStringLiteral("010010001"); },
         "O campo CEP aceita no máximo 8 caracteres"},
    };
    ClientRecords records(*db);
    // The accepted client gives the code for the change attempts and the state that every refusal
    // must leave as it was.
    ASSERT_EQ(records.save(std::nullopt, valid()), ClientRecords::SaveOutcome::Saved);
    const int saved = scalar(QStringLiteral("SELECT MAX(codigo) FROM clientes")).toInt();
    // Read after the first save, so whatever that save logged belongs to the baseline.
    const QStringList audits = auditRows();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ClientData d = valid();
        c.spoil(d);
        // Every spoiled client is tried twice, without a code as a new client and with the saved
        // code as a change; both must be refused with the same words.
        for (const std::optional<int> code : {std::optional<int>(), std::optional<int>(saved)}) {
            EXPECT_EQ(records.save(code, d), ClientRecords::SaveOutcome::Refused);
            EXPECT_EQ(records.refusal(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(clients(), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT nome FROM clientes")).toString(),
                  QStringLiteral("MARIA DA SILVA"));
        EXPECT_EQ(auditRows(), audits);
    }
    // A name of 70 characters, accented ones among them, is taken whole.
    ClientData widest = valid();
    // 69 times Ç and one A make 70 characters, but 139 bytes in UTF-8. The limit therefore has to
    // count characters, not bytes.
    widest.nome = QString(69, QChar(0xC7)) + QLatin1Char('A');
    EXPECT_EQ(records.save(saved, widest), ClientRecords::SaveOutcome::Saved);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nome FROM clientes")).toString(), widest.nome);
    // So is a note of 100 characters each written in two UTF-16 units.
    widest.obs = emoji(100);
    // The note is exactly at its limit in characters although its size() is 200; the same text
    // with 101 was refused above. The 70-character name is still in place, so both widths are
    // taken together.
    EXPECT_EQ(records.save(saved, widest), ClientRecords::SaveOutcome::Saved)
        << records.refusal().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT obs FROM clientes")).toString(), widest.obs);
}

TEST_F(ClientTextsTest, TheQuickRegistrationRefusesTheSame) {
    QuickClientRegistration quick(*db);
    // A default QDate is null and stands for a birth date left empty.
    const QDate none;
    // One letter over the limit. The quick form calls the field Nome Reduzido and allows 30
    // characters, where the registry allows 70 for Cliente.
    EXPECT_EQ(quick.save(QStringLiteral("12345678909"), QString(31, QLatin1Char('N')),
                         QStringLiteral("11987654321"), none, QString()),
              QuickClientRegistration::Outcome::Refused);
    EXPECT_EQ(quick.refusal(),
              QStringLiteral("O campo Nome Reduzido aceita no máximo 30 caracteres"));
    EXPECT_EQ(quick.save(QStringLiteral("12345678909"), QStringLiteral("MARIA"),
                         QStringLiteral("119876X4321"), none, QString()),
              QuickClientRegistration::Outcome::Refused);
    EXPECT_EQ(quick.refusal(), QStringLiteral("O campo Telefone aceita só dígitos"));
    // Checked after both refusals and before the good save, so a row or audit entry left by either
    // would show.
    EXPECT_EQ(clients(), 0);
    EXPECT_TRUE(auditRows().isEmpty());
    // Exactly 30 letters are accepted, and the missing birth date does not stand in the way.
    EXPECT_EQ(quick.save(QStringLiteral("12345678909"), QString(30, QLatin1Char('N')),
                         QStringLiteral("11987654321"), none, QStringLiteral("maria@exemplo.com")),
              QuickClientRegistration::Outcome::Inserted);
    EXPECT_EQ(clients(), 1);
}

} // namespace
