/*
 * Reads, checks and stores suppliers, and copies one into the client table. `registry` describes
 * the table to the base class, which does the searching and the row writing. `fromCurrentRow`
 * turns the current row into a `SupplierData`, the form that `save` and `copyToClients` take.
 * `save` checks both documents before it writes, and `copyToClients` works on the shared
 * `dm().clientes` query, replacing whatever statement it held.
 */
#include "registries/SupplierRecords.h"
#include "books/SupplierRows.h"
#include "data/Tdm.h"
#include "routines/DocumentNumbers.h"

namespace qv {

// Built on the first call and kept until the program ends, so the reference stays valid. Being
// static, it can be called in the constructor's initializer list before the object exists. The
// values are positional and must keep the order of the `RegistryTable` members.
const RegistryTable& SupplierRecords::registry() {
    static const RegistryTable table{
        QStringLiteral("fornecedores"),
        {
            {QStringLiteral("rbcodigo"), QStringLiteral("Código"), QStringLiteral("codigo"),
             SearchMatch::Code},
            {QStringLiteral("rbnome"), QStringLiteral("Nome"), QStringLiteral("nome"),
             SearchMatch::Prefix},
            {QStringLiteral("rbcpf"), QStringLiteral("CPF"), QStringLiteral("cpf"),
             SearchMatch::Equals},
            {QStringLiteral("rbcnpj"), QStringLiteral("CNPJ"), QStringLiteral("cnpj"),
             SearchMatch::Equals},
            {QStringLiteral("rbgeral"), QStringLiteral("Geral"), QString(), SearchMatch::General},
        },
        QStringLiteral("rbnome"),
        QString(),
        QString(),
        QStringLiteral("nome"),
        QStringLiteral("docpagar"),
        QStringLiteral("fornecedor"),
        AuditRoutine::Fornecedor,
    };
    return table;
}

SupplierRecords::SupplierRecords(Tdm& dm) : RegistryRecords(dm, dm.fornecedores, registry()) {}

// Reads the row the list stands on. The values are matched to `SupplierData` by position, and as
// all are strings the compiler won't notice two swapped: the order must follow the struct's
// declaration.
SupplierData SupplierRecords::fromCurrentRow(Query& list) {
    auto t = [&](const char* column) {
        return list.fieldByName(QString::fromLatin1(column)).asString();
    };
    return SupplierData{t("tipo"),     t("cnpj"),         t("ie"),     t("im"),       t("cpf"),
                        t("rg"),       t("orgaoemissor"), t("nome"),   t("fantasia"), t("contato"),
                        t("endereco"), t("bairro"),       t("cidade"), t("estado"),   t("cep"),
                        t("fone1"),    t("fone2"),        t("fone3"),  t("email"),    t("homepage"),
                        t("obs")};
}

// An empty document passes; a filled one must be of its own kind, so a valid CPF typed as `cnpj`
// gives `InvalidCnpj`. The CNPJ is tested first and is the one reported when both are wrong.
// `savedCode` is written only after a successful save.
SupplierRecords::SaveOutcome SupplierRecords::save(std::optional<int> code, const SupplierData& d,
                                                   int* savedCode) {
    const DocumentKind cnpj = CheckDocument(d.cnpj);
    if (cnpj != DocumentKind::Empty && cnpj != DocumentKind::Cnpj)
        return SaveOutcome::InvalidCnpj;
    const DocumentKind cpf = CheckDocument(d.cpf);
    if (cpf != DocumentKind::Empty && cpf != DocumentKind::Cpf)
        return SaveOutcome::InvalidCpf;
    // Positional again, in the same column order as `fromCurrentRow`.
    const SupplierRow row{d.tipo,         d.cnpj,     d.ie,       d.im,      d.cpf,      d.rg,
                          d.orgaoemissor, d.nome,     d.fantasia, d.contato, d.endereco, d.bairro,
                          d.cidade,       d.estado,   d.cep,      d.fone1,   d.fone2,    d.fone3,
                          d.email,        d.homepage, d.obs};
    // The presence of a code decides, not its value: a code of 0 would still be a change. For a
    // new row the insert is handed over as a function, which `saveNewRow` runs to obtain the code.
    const int saved = code ? saveRow(code, columnsOf(SupplierRows::columns(), row), d.nome)
                           : saveNewRow([&] { return SupplierRows::post(dm(), row); }, d.nome);
    if (savedCode)
        *savedCode = saved;
    return SaveOutcome::Saved;
}

bool SupplierRecords::listDuplicate(const QString& column, const QString& digits) {
    return listWhere(column, digits);
}

SupplierRecords::CopyOutcome SupplierRecords::copyToClients(const SupplierData& d) {
    // Any type other than "J", an empty one included, is treated as a person and identified by the
    // CPF.
    const bool company = d.tipo == QLatin1String("J");
    const QString document = company ? d.cnpj : d.cpf;
    Query& clients = dm().clientes;
    clients.close();
    clients.clearSql();
    clients.addSql(QStringLiteral("select * from clientes"));
    if (!document.isEmpty()) {
        // Companies copied earlier keep the CNPJ in `cpf`; rows written by
        // other windows may have it in `cnpj`.
        clients.addSql(company ? QStringLiteral("where cpf = :doc or cnpj = :doc")
                               : QStringLiteral("where cpf = :doc"));
        clients.param(0).setAsString(document);
    } else if (!d.nome.isEmpty()) {
        clients.addSql(QStringLiteral("where nome = :nome"));
        clients.param(0).setAsString(d.nome);
    }
    // The same query serves the search and the insert: once it is found empty, `append` adds the
    // new row to that open result.
    clients.open();
    if (!clients.isEmpty())
        return CopyOutcome::AlreadyClient;
    clients.append();
    // All values go in as text. `document` lands in `cpf` for both types, which is why the search
    // above looks for companies in that column too.
    auto set = [&](const char* column, const QString& v) {
        clients.fieldByName(QString::fromLatin1(column)).setAsString(v);
    };
    set("tipo", company ? QStringLiteral("J") : QStringLiteral("F"));
    set("cpf", document);
    set("rg", company ? d.ie : d.rg);
    set("nome", d.nome);
    set("fantasia", d.fantasia);
    set("contato", d.contato);
    set("endereco", d.endereco);
    set("bairro", d.bairro);
    set("cidade", d.cidade);
    set("estado", d.estado);
    set("cep", d.cep);
    set("fone1", d.fone1);
    set("fone2", d.fone2);
    set("fone3", d.fone3);
    set("email", d.email);
    set("homepage", d.homepage);
    set("obs", d.obs);
    // A refused post would leave the shared query in insert mode with the half-made row.
    // Cancelling drops that row before the error goes on to the caller.
    try {
        clients.post();
    } catch (...) {
        clients.cancel();
        throw;
    }
    return CopyOutcome::Copied;
}

} // namespace qv
