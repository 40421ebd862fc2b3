/*
 * Converts the texts of a product form into rows of `produtos` and runs the searches, checks and
 * stock changes around them. A save reads every text first, then hands the row to saveRow or
 * saveNewRow of the base class, which call writeSaveAudit back inside their transaction. The
 * searches rewrite the one list query shared through `dm.produtos`, and changeListedNcm acts on
 * whatever rows that query holds at the time. Branch stock takes its own path, through a stored
 * procedure and a separate audit row.
 */
#include "registries/ProductRecords.h"
#include "books/ProductRows.h"
#include "data/AccessGate.h"
#include "data/AuditRow.h"
#include "data/Procedures.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/ConversionError.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/NumberFormat.h"

#include "platform/db/RetriedTransaction.h"
#include "routines/AmountBounds.h"
#include "routines/TypedCode.h"
#include <QSqlQuery>

namespace qv {

// Built on the first call and shared by every instance afterwards.
const RegistryTable& ProductRecords::registry() {
    static const RegistryTable table{
        QStringLiteral("produtos"),
        {
            {QStringLiteral("rbcodigo"), QStringLiteral("Código"), QStringLiteral("codigo"),
             SearchMatch::Code},
            {QStringLiteral("rbnome"), QStringLiteral("Nome"), QStringLiteral("nome"),
             SearchMatch::Contains},
            {QStringLiteral("rbgeral"), QStringLiteral("Geral"), QString(), SearchMatch::General},
        },
        QStringLiteral("rbnome"),
        QStringLiteral("nome"),
        QStringLiteral("servico = 'N'"),
        QStringLiteral("nome"),
        QStringLiteral("movestoque"),
        QStringLiteral("produto"),
        AuditRoutine::Produtos,
    };
    return table;
}

ProductRecords::ProductRecords(Tdm& dm) : RegistryRecords(dm, dm.produtos, registry()) {}

// Replaces the base search because every search here must keep the `servico = 'N'` condition,
// which the base class adds to the general listing alone. A radio that is neither code nor name
// adds no condition and lists all goods.
bool ProductRecords::searchGoods(const QString& radio, const QString& text) {
    QVariant value;
    QString condition;
    if (radio == QLatin1String("rbcodigo")) {
        bool ok = false;
        // Read before the list is closed, so that a refused text, the empty one included, leaves
        // the previous listing open.
        value = text.trimmed().toInt(&ok);
        if (!ok)
            return false;
        condition = QStringLiteral("and codigo = :busca");
    } else if (radio == QLatin1String("rbnome")) {
        // An empty text becomes %% and so matches every good that has a name.
        value = QLatin1Char('%') + text + QLatin1Char('%');
        condition = QStringLiteral("and nome like :busca");
    }
    Query& l = list();
    l.close();
    l.clearSql();
    l.addSql(QStringLiteral("select * from produtos"));
    l.addSql(QStringLiteral("where servico = 'N'"));
    // The general listing has no :busca in its SQL, so there is no parameter 0 to set.
    if (!condition.isEmpty()) {
        l.addSql(condition);
        l.param(0).setValue(value);
    }
    l.addSql(QStringLiteral("order by nome"));
    l.open();
    return true;
}

// The order of the table decides which field is reported when several are missing, and blanks
// alone count as missing. With a name filled, `qtdemb` holding one space and `compra` empty, the
// result is Qtdemb.
ProductRecords::Required ProductRecords::missingField(const ProductData& d) {
    const std::pair<const QString*, Required> order[] = {
        {&d.nome, Required::Nome},
        {&d.qtdemb, Required::Qtdemb},
        {&d.undint, Required::Undint},
        {&d.compra, Required::Compra},
    };
    for (const auto& [text, field] : order)
        if (text->trimmed().isEmpty())
            return field;
    return Required::None;
}

QString ProductRecords::requiredMessage(Required field) {
    switch (field) {
    case Required::Nome:
        return QStringLiteral("Nome do Produto Deve Ser Preenchido");
    case Required::Qtdemb:
        return QStringLiteral("QTD por Embalagem do Produto Deve Ser Preenchido");
    case Required::Undint:
        return QStringLiteral("Unidade Interna do Produto Deve Ser Preenchido");
    case Required::Compra:
        return QStringLiteral("Valor da Compra do Produto Deve Ser Preenchido");
    case Required::None:
        break;
    }
    return QString();
}

namespace {
// The code is the first four characters of the list's text: "0102 Cabos" gives "0102". A text
// already cut to its code passes through unchanged.
QString groupCode(const QString& groupText) {
    return groupText.left(4);
}
} // namespace

namespace {
// Shared by the early refusal and the conversion in save, so both name the field by the same
// caption.
const QString kPackageQuantityField = QStringLiteral("Qtd. Embalagem");
} // namespace

QString ProductRecords::packageQuantityRefusal(const QString& typed) {
    return TypedQuantityRefusal(kPackageQuantityField, typed);
}

// All conversions run while the row is being filled, before either base method opens its
// transaction, so a text that does not read throws with the database untouched.
int ProductRecords::save(std::optional<int> code, const ProductData& d) {
    // Empty number fields: left to the table's default on an insertion,
    // written as 0 on a change.
    const QVariant none = code ? QVariant(0) : QVariant();
    auto amount = [&](const QString& field, const QString& text) {
        return text.trimmed().isEmpty() ? none : QVariant(ReadTypedNumber(field, text));
    };
    auto money = [&](const QString& field, const QString& text) {
        return text.trimmed().isEmpty() ? none : QVariant(ReadTypedMoney(field, text));
    };
    // ParseTypedCode reports a bad text by an empty result; it is turned into an exception here so
    // that save stops as it does for the other number fields.
    auto integer = [&](const QString& text) {
        if (text.trimmed().isEmpty())
            return none;
        const std::optional<int> n = ParseTypedCode(text);
        if (!n)
            throw ConversionError::notAnInteger(text);
        return QVariant(*n);
    };
    ProductRow row;
    row.nome = d.nome;
    row.grupo = groupCode(d.grupo);
    row.referencia = d.referencia;
    // A package of no units, or of less, would turn every entry in packages
    // into nothing or into an exit.
    row.qtdemb = d.qtdemb.trimmed().isEmpty()
                     ? none
                     : QVariant(ReadTypedQuantity(kPackageQuantityField, d.qtdemb));
    row.undint = d.undint;
    row.undext = d.undext;
    row.estmin = amount(QStringLiteral("Estoque Mínimo"), d.estmin);
    row.estmax = amount(QStringLiteral("Estoque Máximo"), d.estmax);
    row.prazores = integer(d.prazores);
    row.fornecedor = integer(d.fornecedor);
    row.compra = money(QStringLiteral("Valor Compra R$"), d.compra);
    row.custo = money(QStringLiteral("Custo R$"), d.custo);
    row.venda = money(QStringLiteral("Valor Venda R$"), d.venda);
    // Only the first letter is stored: "SIM" becomes "S" and "NÃO" becomes "N".
    row.ativo = d.ativo.left(1);
    row.ncm = d.ncm;
    // A change leaves here, so the two settings below touch new rows only; a change with no group
    // writes the group as an empty text.
    if (code)
        return saveRow(code, columnsOf(ProductRows::columns(), row), d.nome);
    // An insertion leaves out what was not typed, and marks the row a good.
    if (d.grupo.isEmpty())
        row.grupo = QVariant();
    row.servico = QStringLiteral("N");
    // The insertion is passed as a callback so that it runs inside saveNewRow's transaction,
    // together with the audit row. The number it returns is taken as the new product's code.
    return saveNewRow([&] { return ProductRows::post(dm(), row); }, d.nome);
}

// Called before the save commits, so a failure here also undoes the product row. Unlike the base
// version, the code goes into the history text and `favorecido` stays 0: product 15 named Cabo
// gives "15 - Cabo".
void ProductRecords::writeSaveAudit(char operation, int code, const QString& name) const {
    AuditRow audit;
    audit.rotina = AuditRoutine::Produtos;
    audit.operacao = operation;
    audit.historico = QString::number(code) + QStringLiteral(" - ") + name;
    audit.favorecido = 0;
    audit.writeThroughProcedure(dm());
}

// A blank in the third position means a two-character code, which is a main group, and is answered
// without a query: "01 Cabos" is MainGroup. For "0102 Cabos" the code "0102" is looked up, and
// gives Ok or Unknown.
ProductRecords::GroupCheck ProductRecords::checkGroup(const QString& text) const {
    if (text.size() >= 3 && text.at(2) == QLatin1Char(' '))
        return GroupCheck::MainGroup;
    return groupText(groupCode(text)).isEmpty() ? GroupCheck::Unknown : GroupCheck::Ok;
}

// An invalid value from the query means no row has the code; the empty text returned then is what
// checkGroup takes as Unknown.
QString ProductRecords::groupText(const QString& code) const {
    const QVariant description = dm().ZConnection1.scalar(
        QStringLiteral("select descricao from grupos where codigo = ? limit 1"), {code});
    if (!description.isValid())
        return QString();
    return code + QLatin1Char(' ') + description.toString();
}

// Each item is joined the same way as groupText joins its result, so the text of a stored code can
// be matched against this list.
QStringList ProductRecords::groupItems() const {
    QStringList items;
    QSqlQuery q = dm().ZConnection1.run(
        QStringLiteral("select codigo, descricao from grupos order by codigo"), {});
    while (q.next())
        items << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    return items;
}

bool ProductRecords::managesUsers(const QString& userName) const {
    return CodeSets::isManager(AccessGate(dm()).level(userName, QStringLiteral("usuarios"), true));
}

// Only the radio's name is passed on; the column and match kind of the option play no part in a
// product search.
bool ProductRecords::search(const SearchOption& option, const QString& text) {
    return searchGoods(option.radio, text);
}

// The base class checks the stock movements named in the registry table; order items are a second
// place that can hold the product, and are queried only when the first finds nothing.
bool ProductRecords::hasMovement(int code) const {
    return RegistryRecords::hasMovement(code) ||
           dm().ZConnection1
               .scalar(QStringLiteral("select 1 from movpedido where produto = ? limit 1"), {code})
               .isValid();
}

// The set of products is the result of the last search, not a new query, so the caller must have
// the wanted rows listed. A closed or empty list returns 0 and writes no audit row.
int ProductRecords::changeListedNcm(const QString& ncm) {
    Query& l = list();
    if (!l.isActive())
        return 0;
    QVariantList codes;
    // The codes are copied out first, so the updates do not depend on the list's cursor, which
    // this loop leaves at the end.
    for (l.first(); !l.eof(); l.next())
        codes << l.fieldByName(QStringLiteral("codigo")).asInteger();
    if (codes.isEmpty())
        return 0;
    RunTransaction(dm().ZConnection1, [&] {
        // One bound statement per block of codes, all in one transaction.
        constexpr int kBlock = 5000;
        // For 12000 codes the blocks hold 5000, 5000 and 2000, since mid stops at the end of the
        // list.
        for (qsizetype at = 0; at < codes.size(); at += kBlock) {
            const QVariantList block = codes.mid(at, kBlock);
            QStringList marks(block.size(), QStringLiteral("?"));
            // The NCM comes first because its placeholder stands before those of the codes in the
            // statement.
            QVariantList values{ncm};
            values += block;
            execute(QStringLiteral("update produtos set ncm = ? where codigo in (%1)")
                        .arg(marks.join(QLatin1Char(','))),
                    values);
        }
        AuditRow audit;
        audit.rotina = AuditRoutine::Produtos;
        audit.operacao = codes::AuditChange;
        audit.historico = QStringLiteral("Alterar o NCM do Grupo dos Produtos");
        audit.favorecido = 0;
        audit.obs = ncm;
        audit.writeThroughProcedure(dm());
    });
    // Reopened so that the rows on show carry the new NCM.
    l.close();
    l.open();
    return static_cast<int>(codes.size());
}

double ProductRecords::branchStock(int code) const {
    return dm()
        .ZConnection1
        .scalar(QStringLiteral("select estoque from produtos_local03 where codigo = ?"), {code})
        .toDouble();
}

void ProductRecords::setBranchStock(int code, const QString& typed) {
    // Must be read before the procedure runs, or the audit row would give the new stock as the
    // previous one.
    const double previous = branchStock(code);
    const double quantity = ReadTypedNumber(QStringLiteral("Estoque"), typed);
    return RunTransaction(dm().ZConnection1, [&]() -> void {
        Procedures::sp_a_estoquefilial03(dm().ZConnection1, code, quantity);
        writeBranchAudit(code, previous, typed);
    });
}

// The history keeps the new quantity as it was typed, not as it was converted: a stock of 10 set
// to "12" gives "Estoque Anterior: 10 - Estoque Atual: 12". Here `favorecido` does hold the
// product code, unlike in the save audit.
void ProductRecords::writeBranchAudit(int code, double previous, const QString& typed) const {
    AuditRow audit;
    audit.rotina = AuditRoutine::Estoque;
    audit.operacao = codes::AuditChange;
    audit.historico = QStringLiteral("Estoque Anterior: ") + ShortestDecimalText(previous) +
                      QStringLiteral(" - Estoque Atual: ") + typed;
    audit.favorecido = code;
    audit.obs = session().stockLocation() + QStringLiteral(" - ") + session().tradeName() +
                QStringLiteral(" - Alteração Manual");
    audit.writeThroughProcedure(dm());
}

} // namespace qv
