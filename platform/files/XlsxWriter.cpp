/*
 * Writes cells by passing them to libxlsxwriter, which api() loads at run time on first use. A
 * call that reaches the library runs under a CNumbers guard, takes the current sheet from sheet()
 * and a cached format from format(), and moves rows and columns from counting at 1 to counting at
 * 0. Error codes go through check(), which turns them into AppError. The workbook handle lives
 * from the constructor until close() or the destructor, and the sheets and formats belong to it.
 */
#include "platform/files/XlsxWriter.h"
#include "platform/core/AppError.h"

#include <xlsxwriter.h>

#include <clocale>
#include <dlfcn.h>
#include <locale.h>

namespace qv {
namespace {

// libxlsxwriter writes its zip through the system minizip, whose C symbols
// QuaZip (the reader's zip library) exports again with other signatures.
// Linked into one program, the writer would call QuaZip's functions and
// crash; loaded on its own with its dependencies bound first, it keeps
// to minizip.
struct Api {
    // The pointer types come from the library's header, so calls through the table are checked by
    // the compiler like direct ones.
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_boolean) worksheet_write_boolean = nullptr;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_activate) worksheet_activate = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    // Empty when everything was found; otherwise the loader's message or the name of the first
    // missing function.
    QString failure;
};

// Looks up one function and records only the first name that is missing, so the message points to
// where the trouble starts.
template <class F> void resolve(void* handle, F& target, const char* name, QString& failure) {
    target = reinterpret_cast<F>(dlsym(handle, name));
    if (!target && failure.isEmpty())
        failure = QString::fromLatin1(name);
}

// The static is filled once, on the first call, and a failure is kept in it: later calls throw the
// same message without trying again. The library is never unloaded, because the pointers must stay
// valid.
const Api& api() {
    static const Api loaded = [] {
        Api a;
        // RTLD_NOW makes an unresolved function fail here and not in the middle of an export,
        // RTLD_LOCAL hides the library's symbols from the rest of the program, and RTLD_DEEPBIND
        // makes it prefer its own dependencies to symbols already loaded.
        void* h = dlopen("libxlsxwriter.so.4", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!h) {
            a.failure = QString::fromLocal8Bit(dlerror());
            return a;
        }
        resolve(h, a.workbook_new_opt, "workbook_new_opt", a.failure);
        resolve(h, a.workbook_add_worksheet, "workbook_add_worksheet", a.failure);
        resolve(h, a.workbook_add_format, "workbook_add_format", a.failure);
        resolve(h, a.workbook_close, "workbook_close", a.failure);
        resolve(h, a.format_set_num_format, "format_set_num_format", a.failure);
        resolve(h, a.format_set_bold, "format_set_bold", a.failure);
        resolve(h, a.worksheet_write_string, "worksheet_write_string", a.failure);
        resolve(h, a.worksheet_write_number, "worksheet_write_number", a.failure);
        resolve(h, a.worksheet_write_boolean, "worksheet_write_boolean", a.failure);
        resolve(h, a.worksheet_write_datetime, "worksheet_write_datetime", a.failure);
        resolve(h, a.worksheet_set_column, "worksheet_set_column", a.failure);
        resolve(h, a.worksheet_activate, "worksheet_activate", a.failure);
        resolve(h, a.lxw_strerror, "lxw_strerror", a.failure);
        return a;
    }();
    if (!loaded.failure.isEmpty())
        throw AppError(
            QStringLiteral("Biblioteca de planilhas indisponível: %1").arg(loaded.failure));
    return loaded;
}

// libxlsxwriter prints numbers with the C library, which follows the
// program's locale: under pt_BR it would write "1234,5" into the file,
// which no spreadsheet reads as a number. Each call runs with C numbers.
class CNumbers {
public:
    // uselocale changes the calling thread alone, so other threads keep their number format.
    // Guards may nest, as when a write adds the first sheet: each restores what it found, in
    // reverse order.
    CNumbers() {
        // Made once and shared by all guards; only the numeric category becomes "C", the others
        // are copied from the global locale at first use.
        static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE));
        previous_ = uselocale(c);
    }
    ~CNumbers() { uselocale(previous_); }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t previous_;
};

} // namespace

XlsxWriter::XlsxWriter(const QString& path, Mode mode) : path_(path) {
    CNumbers numbers;
    lxw_workbook_options options{};
    // The library's constant memory mode is what gives RowByRow its row by row flushing.
    options.constant_memory = mode == Mode::RowByRow ? LXW_TRUE : LXW_FALSE;
    book_ = api().workbook_new_opt(path.toUtf8().constData(), &options);
    if (!book_)
        throw AppError(QStringLiteral("Não foi possível criar a planilha %1.").arg(path));
}

// Finishes a workbook that close() did not. The result is dropped, since a destructor must not
// throw; call close() to learn whether the file was written.
XlsxWriter::~XlsxWriter() {
    CNumbers numbers;
    if (book_)
        api().workbook_close(book_);
}

// Takes an int so that the class header needs no libxlsxwriter types. `what` names the kind of
// operation in the message.
void XlsxWriter::check(int error, const char* what) const {
    if (error != LXW_NO_ERROR)
        throw AppError(
            QStringLiteral("Erro ao gravar a planilha %1 (%2): %3")
                .arg(path_, QString::fromLatin1(what),
                     QString::fromUtf8(api().lxw_strerror(static_cast<lxw_error>(error)))));
}

// Later writes go to the new sheet, and there is no way back to an earlier one. An empty name is
// passed as null, which lets the library choose the name.
void XlsxWriter::addSheet(const QString& name) {
    CNumbers numbers;
    sheet_ =
        api().workbook_add_worksheet(book_, name.isEmpty() ? nullptr : name.toUtf8().constData());
    if (!sheet_)
        throw AppError(QStringLiteral("Nome de folha inválido: %1").arg(name));
}

lxw_worksheet* XlsxWriter::sheet() {
    if (!sheet_)
        addSheet(QStringLiteral("Plan1"));
    return sheet_;
}

// Returns null for a plain style, meaning the library's default. Other styles are created once per
// workbook and reused, so a long export does not add a format for each cell: "0.00" in bold is
// kept under "0.00|b", bold alone under "|b".
lxw_format* XlsxWriter::format(const XlsxStyle& style) {
    if (style.numberFormat.isEmpty() && !style.bold)
        return nullptr;
    const QString key = style.numberFormat + (style.bold ? QStringLiteral("|b") : QString());
    if (lxw_format* f = formats_.value(key))
        return f;
    lxw_format* f = api().workbook_add_format(book_);
    if (!style.numberFormat.isEmpty())
        api().format_set_num_format(f, style.numberFormat.toUtf8().constData());
    if (style.bold)
        api().format_set_bold(f);
    formats_.insert(key, f);
    return f;
}

// A1 is (1, 1) here and (0, 0) in the library. The library's indexes are unsigned, so a row or
// column of 0 wraps to a huge number, which it refuses and check() reports.
void XlsxWriter::writeText(int row, int column, const QString& text, const XlsxStyle& style) {
    CNumbers numbers;
    check(api().worksheet_write_string(sheet(), row - 1, static_cast<lxw_col_t>(column - 1),
                                       text.toUtf8().constData(), format(style)),
          "texto");
}

void XlsxWriter::writeNumber(int row, int column, double value, const XlsxStyle& style) {
    CNumbers numbers;
    check(api().worksheet_write_number(sheet(), row - 1, static_cast<lxw_col_t>(column - 1), value,
                                       format(style)),
          "número");
}

void XlsxWriter::writeBoolean(int row, int column, bool value, const XlsxStyle& style) {
    CNumbers numbers;
    check(api().worksheet_write_boolean(sheet(), row - 1, static_cast<lxw_col_t>(column - 1),
                                        value ? 1 : 0, format(style)),
          "lógico");
}

void XlsxWriter::writeDate(int row, int column, const QDate& date, const XlsxStyle& style) {
    // The date format is filled in here because writeDateTime would give an empty one the format
    // with hours. At midnight the stored number is whole, so XlsxReader returns it as a QDate.
    writeDateTime(row, column, QDateTime(date, QTime(0, 0)),
                  style.numberFormat.isEmpty() ? XlsxStyle{QStringLiteral("dd/mm/yyyy"), style.bold}
                                               : style);
}

void XlsxWriter::writeDateTime(int row, int column, const QDateTime& moment,
                               const XlsxStyle& style) {
    CNumbers numbers;
    // The fields are taken as the QDateTime shows them, with no time zone conversion. Seconds
    // carry the milliseconds as a fraction: 5 s and 250 ms become 5.25.
    lxw_datetime dt{moment.date().year(),   moment.date().month(),
                    moment.date().day(),    moment.time().hour(),
                    moment.time().minute(), moment.time().second() + moment.time().msec() / 1000.0};
    const XlsxStyle used = style.numberFormat.isEmpty()
                               ? XlsxStyle{QStringLiteral("dd/mm/yyyy hh:mm:ss"), style.bold}
                               : style;
    check(api().worksheet_write_datetime(sheet(), row - 1, static_cast<lxw_col_t>(column - 1), &dt,
                                         format(used)),
          "data");
}

void XlsxWriter::setColumnWidth(int column, double characters) {
    CNumbers numbers;
    const auto c = static_cast<lxw_col_t>(column - 1);
    // The library takes a range of columns, so the same one is given as first and last; null
    // leaves the column without a default format.
    check(api().worksheet_set_column(sheet(), c, c, characters, nullptr), "coluna");
}

void XlsxWriter::activateSheet() {
    CNumbers numbers;
    api().worksheet_activate(sheet());
}

void XlsxWriter::close() {
    CNumbers numbers;
    if (!book_)
        return;
    // Adds "Plan1" when nothing was written, so an empty export still has a sheet.
    sheet();
    const lxw_error error = api().workbook_close(book_);
    // The library frees the workbook even when writing fails, so the handle is cleared before
    // check() can throw; otherwise the destructor would close it twice. A second close() does
    // nothing, and no write may follow the first.
    book_ = nullptr;
    check(error, "fechamento");
}

} // namespace qv
