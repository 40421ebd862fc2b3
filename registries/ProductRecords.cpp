#include "registries/ProductRecords.h"
#include "data/AuditRow.h"
#include "data/Procedures.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountText.h"

namespace qv {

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

bool ProductRecords::searchGoods(const QString& radio, const QString& text) {
    QVariant value;
    QString condition;
    if (radio == QLatin1String("rbcodigo")) {
        bool ok = false;
        value = text.trimmed().toInt(&ok);
        if (!ok)
            return false;
        condition = QStringLiteral("and codigo = :busca");
    } else if (radio == QLatin1String("rbnome")) {
        value = QLatin1Char('%') + text + QLatin1Char('%');
        condition = QStringLiteral("and nome like :busca");
    }
    Query& l = list();
    l.close();
    l.clearSql();
    l.addSql(QStringLiteral("select * from produtos"));
    l.addSql(QStringLiteral("where servico = 'N'"));
    if (!condition.isEmpty()) {
        l.addSql(condition);
        l.param(0).setValue(value);
    }
    l.addSql(QStringLiteral("order by nome"));
    l.open();
    return true;
}

bool ProductRecords::hasMovement(int code) const {
    return RegistryRecords::hasMovement(code) ||
           dm().ZConnection1
               .scalar(QStringLiteral("select 1 from movpedido where produto = ? limit 1"), {code})
               .isValid();
}

int ProductRecords::changeListedNcm(const QString& ncm) {
    Query& l = list();
    if (!l.isActive())
        return 0;
    QVariantList codes;
    for (l.first(); !l.eof(); l.next())
        codes << l.fieldByName(QStringLiteral("codigo")).asInteger();
    if (codes.isEmpty())
        return 0;
    {
        TransactionGuard guard(dm().ZConnection1);
        // One bound statement per block of codes, all in one transaction.
        constexpr int kBlock = 5000;
        for (qsizetype at = 0; at < codes.size(); at += kBlock) {
            const QVariantList block = codes.mid(at, kBlock);
            QStringList marks(block.size(), QStringLiteral("?"));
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
        guard.commit();
    }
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
    const double previous = branchStock(code);
    const double quantity = ParseAmountText(typed);
    TransactionGuard guard(dm().ZConnection1);
    Procedures::sp_a_estoquefilial03(dm().ZConnection1, code, quantity);
    writeBranchAudit(code, previous, typed);
    guard.commit();
}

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
