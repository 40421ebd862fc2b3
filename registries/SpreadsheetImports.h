#pragma once
#include <QString>
#include <functional>

namespace qv {

class Tdm;
class XlsxSheet;

// Called with each client's name just before its row is stored, so that a
// window can show how far the import has come.
using ClientImportProgress = std::function<void(const QString& name)>;

// The workbooks the imports read, in the program's own folder.
QString ClientsWorkbookPath();
QString ServicesWorkbookPath();

// Adds a client for every row of the sheet from row 2 down to the first row
// whose column A is empty: A name (as it stands), B telephone, C address,
// D CPF or CNPJ (also deciding `tipo`), E birth date dd/MM/yyyy, F RG; the
// other texts are trimmed and stored only when filled, a birth date that is
// no date is left out, and `cadastro` is today. There is no duplicate check.
// Rows go in through one bound statement, many to a transaction; a database
// error stops the import and keeps the rows stored before it. The number of
// clients added.
int ImportClients(Tdm& dm, const XlsxSheet& sheet, const ClientImportProgress& progress = {});
// The same from the active sheet of the workbook at `path`; throws AppError
// with the reader's message when it is missing or no workbook.
int ImportClients(Tdm& dm, const QString& path, const ClientImportProgress& progress = {});

// Adds every service of the price table not yet in `produtos` (by name):
// rows from 2 down to the first empty column 1; column 3 the unit (its
// first three characters), 4 the shop price, 7 the delivery price, 10 the
// optics price (an empty price is 0). Each new row is stored with its audit
// row; a product already under that name is left as it is. A database error
// stops the import and keeps what was stored before it. The number of
// services added.
int ImportServices(Tdm& dm, const XlsxSheet& sheet);
int ImportServices(Tdm& dm, const QString& path);

} // namespace qv
