#include "books/PayableTitles.h"
#include "books/TitleColumns.h"

namespace qv {
namespace {

using Column = TitleColumn<PayableTitle>;

const Column kColumns[] = {
    {"fornecedor", &PayableTitle::fornecedor},
    {"fixa", &PayableTitle::fixa},
    {"tipo", &PayableTitle::tipo},
    {"doc", &PayableTitle::doc},
    {"nf", &PayableTitle::nf},
    {"emissao", &PayableTitle::emissao},
    {"vencto", &PayableTitle::vencto},
    {"valor", &PayableTitle::valor},
    {"localcob", &PayableTitle::localcob},
    {"vlrjuros", &PayableTitle::vlrjuros},
    {"percjuros", &PayableTitle::percjuros},
    {"multa", &PayableTitle::multa},
    {"descontopgto", &PayableTitle::descontopgto},
    {"pgtoI", &PayableTitle::pgtoI},
    {"plconta", &PayableTitle::plconta},
    {"banco", &PayableTitle::banco},
    {"ag", &PayableTitle::ag},
    {"contacorrente", &PayableTitle::contacorrente},
    {"cheque", &PayableTitle::cheque},
    {"obs", &PayableTitle::obs},
    {"Operador", &PayableTitle::Operador},
    {"Data_Operacao", &PayableTitle::Data_Operacao},
    {"Hora_Operacao", &PayableTitle::Hora_Operacao},
    {"vale", &PayableTitle::vale},
    {"nfserie", &PayableTitle::nfserie},
};

} // namespace

void PayableTitles::insert(Connection& connection, const std::vector<PayableTitle>& rows) {
    insertRows(connection, QStringLiteral("INSERT INTO docpagar"), kColumns, rows);
}

void PayableTitles::setNote(Connection& connection, const QString& condition,
                            const QVariantList& values, int fornecedor, const QString& nfserie) {
    connection.run(QStringLiteral("UPDATE docpagar SET fornecedor = ?, nfserie = ? WHERE ") +
                       condition,
                   QVariantList{fornecedor, nfserie} + values);
}

int PayableTitles::post(Tdm& dm, const PayableTitle& row) {
    return postRow(dm, dm.docpagar, kColumns, row);
}

} // namespace qv
