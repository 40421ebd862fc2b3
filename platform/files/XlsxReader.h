#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace qv {

// One worksheet as read from a workbook: its filled cells by row and column,
// both counted from 1 as spreadsheets number them ("cell (2, 1)" is A2).
class XlsxSheet {
public:
    const QString& name() const { return name_; }
    // The last row and column that hold a cell (0 for an empty sheet).
    int rowCount() const { return rows_; }
    int columnCount() const { return columns_; }

    // The cell's value: QString for text, double for numbers, bool for
    // booleans, QDate (or QDateTime when it has a time of day) for numbers
    // formatted as dates; an invalid QVariant for an empty cell.
    QVariant value(int row, int column) const;
    // The value as text the way the shop reads it: dates dd/MM/yyyy,
    // numbers in the general regional form ("1234,5"), booleans
    // "VERDADEIRO"/"FALSO", empty cells "".
    QString text(int row, int column) const;
    bool isEmpty(int row, int column) const { return !value(row, column).isValid(); }

    // Cell reference "B12" to (row, column); {0, 0} when it is not one.
    static std::pair<int, int> parseReference(const QString& reference);

private:
    friend class XlsxReader;
    QString name_;
    QHash<quint64, QVariant> cells_;
    int rows_ = 0;
    int columns_ = 0;
};

// Reads an .xlsx workbook (Office Open XML spreadsheet): shared and inline
// strings, numbers, booleans, and numbers whose style is a date format as
// dates. Formulas give their cached value. Throws AppError with a message
// for the operator when the file is missing or is not a workbook.
class XlsxReader {
public:
    explicit XlsxReader(const QString& path);

    int sheetCount() const { return static_cast<int>(sheets_.size()); }
    const XlsxSheet& sheet(int index) const { return sheets_.at(index); }
    // The sheet of that name, or null.
    const XlsxSheet* sheet(const QString& name) const;
    // The sheet that was active when the workbook was saved.
    const XlsxSheet& activeSheet() const { return sheets_.at(active_); }

private:
    std::vector<XlsxSheet> sheets_;
    int active_ = 0;
};

} // namespace qv
