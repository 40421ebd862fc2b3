#pragma once
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace qv {

// How a cell written by XlsxWriter looks.
struct XlsxStyle {
    QString numberFormat; // "#,##0.00", "dd/mm/yyyy"; empty is General
    bool bold = false;
};

// Writes an .xlsx workbook through libxlsxwriter. Rows and columns count
// from 1, as in XlsxReader. The file is complete only after close() (or the
// destructor). Throws AppError when the file cannot be written.
class XlsxWriter {
public:
    // Cells are written in any order and texts go to the shared-string
    // table; with RowByRow each row is flushed to disk when a later row is
    // written (a cell written to an earlier row is lost) and texts are
    // stored inline, so a long export holds one row in memory.
    enum class Mode { AnyOrder, RowByRow };
    explicit XlsxWriter(const QString& path, Mode mode = Mode::AnyOrder);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Starts a new sheet; the first write adds one named "Plan1" if none was.
    void addSheet(const QString& name);

    void writeText(int row, int column, const QString& text, const XlsxStyle& style = {});
    void writeNumber(int row, int column, double value, const XlsxStyle& style = {});
    void writeBoolean(int row, int column, bool value, const XlsxStyle& style = {});
    // Dates get "dd/mm/yyyy" (with "hh:mm:ss" for date-times) unless the
    // style names another format.
    void writeDate(int row, int column, const QDate& date, const XlsxStyle& style = {});
    void writeDateTime(int row, int column, const QDateTime& moment, const XlsxStyle& style = {});
    void setColumnWidth(int column, double characters);
    // Makes the current sheet the one a spreadsheet program opens on.
    void activateSheet();

    void close();

private:
    lxw_worksheet* sheet();
    lxw_format* format(const XlsxStyle& style);
    void check(int error, const char* what) const;

    QString path_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    QHash<QString, lxw_format*> formats_;
};

} // namespace qv
