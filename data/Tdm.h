#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QList>
#include <QObject>
#include <functional>
#include <vector>

namespace qv {

// The data module: the program's one connection and the shared datasets
// through which every window reads and writes the tables. Each dataset opens
// with its own SQL until a window replaces it.
class Tdm : public QObject {
    Q_OBJECT
public:
    // Uses the build's connection settings.
    explicit Tdm(QObject* parent = nullptr);
    // Connects with the given settings instead (tests, tools).
    explicit Tdm(const ConnectionSettings& settings, QObject* parent = nullptr);
    ~Tdm() override;

    Connection ZConnection1;

    Query clientes{ZConnection1, QStringLiteral("clientes")};
    Query rastro{ZConnection1, QStringLiteral("rastro")};
    Query usuarios{ZConnection1, QStringLiteral("usuarios")};
    Query parametros{ZConnection1, QStringLiteral("parametros")};
    Query fornecedores{ZConnection1, QStringLiteral("fornecedores")};
    Query docreceber{ZConnection1, QStringLiteral("docreceber")};
    Query DocReceberGeral{ZConnection1, QStringLiteral("DocReceberGeral")};
    Query formapagto{ZConnection1, QStringLiteral("formapagto")};
    Query financeiro{ZConnection1, QStringLiteral("financeiro")};
    Query ContasCorrente{ZConnection1, QStringLiteral("ContasCorrente")};
    Query PlanoContas{ZConnection1, QStringLiteral("PlanoContas")};
    Query DocPagarGeral{ZConnection1, QStringLiteral("DocPagarGeral")};
    Query docpagar{ZConnection1, QStringLiteral("docpagar")};
    Query mapafaturamento{ZConnection1, QStringLiteral("mapafaturamento")};
    Query mapadesembolso{ZConnection1, QStringLiteral("mapadesembolso")};
    Query retorno{ZConnection1, QStringLiteral("retorno")};
    Query TotalDocPagar{ZConnection1, QStringLiteral("TotalDocPagar")};
    Query TotalDocReceber{ZConnection1, QStringLiteral("TotalDocReceber")};
    Query graf_planocontas{ZConnection1, QStringLiteral("graf_planocontas")};
    Query contascorrente_saldo{ZConnection1, QStringLiteral("contascorrente_saldo")};
    Query grupos{ZConnection1, QStringLiteral("grupos")};
    Query produtos{ZConnection1, QStringLiteral("produtos")};
    Query nf{ZConnection1, QStringLiteral("nf")};
    Query movestoque{ZConnection1, QStringLiteral("movestoque")};
    Query municipios{ZConnection1, QStringLiteral("municipios")};
    Query funcoes_servicos{ZConnection1, QStringLiteral("funcoes_servicos")};
    Query pedidos{ZConnection1, QStringLiteral("pedidos")};
    Query movpedido{ZConnection1, QStringLiteral("movpedido")};
    Query controlcaixa{ZConnection1, QStringLiteral("controlcaixa")};
    Query historicoclie{ZConnection1, QStringLiteral("historicoclie")};
    Query venda{ZConnection1, QStringLiteral("venda")};
    Query movvenda{ZConnection1, QStringLiteral("movvenda")};
    Query produtos_composto{ZConnection1, QStringLiteral("produtos_composto")};
    Query vendaformaspagto{ZConnection1, QStringLiteral("vendaformaspagto")};
    Query cfop{ZConnection1, QStringLiteral("cfop")};
    Query vendatroc{ZConnection1, QStringLiteral("vendatroc")};
    Query vendacheques{ZConnection1, QStringLiteral("vendacheques")};
    Query pedidosOT{ZConnection1, QStringLiteral("pedidosOT")};

    const QList<Query*>& datasets() const { return datasets_; }
    // The SQL a dataset opens with before any window replaces it (empty for
    // the datasets that wait for a window to set theirs).
    QString initialSql(const QString& datasetName) const;
    // Puts a dataset back to its own SQL, closed.
    void restoreSql(Query& q) const;
    // Closes a dataset, puts it back to its own SQL and opens it again: the
    // caller reads fresh rows whatever SQL another window left in it.
    void reopen(Query& q) const;
    // Closes a dataset and opens it on the given SQL lines with its
    // parameters set by position.
    static void reopenOn(Query& q, const QStringList& lines, const QVariantList& params = {});
    // A statement of a series opened in turn on one dataset.
    struct Listing {
        QStringList lines;
        QVariantList params; // by position
    };
    // Opens `q` on each listing in turn and calls `use` with its position,
    // the next listing waiting until `use` returns. Outside a transaction the
    // listings after the first are read meanwhile on a session of their own,
    // so the server answers them while the first is printed.
    static void openInTurn(Query& q, const std::vector<Listing>& listings,
                           const std::function<void(std::size_t)>& use);
    // Narrows a table's dataset to no row ("where (1=2)"), opens it and
    // starts a new row, to be filled and posted by the caller.
    void startInsert(Query& q) const;

    // A persistent field by its component name, dataset name followed by
    // the column ("clientesnome"); the dataset must be open. Throws when
    // there is no such field.
    Field& persistentField(const QString& componentName) const;

private:
    void setUp();
    QList<Query*> datasets_;
    QHash<QString, QString> initialSql_;
};

// The one data module of the running program (null before start-up).
extern Tdm* dm;

} // namespace qv
