/*
 * Writes a table as an XLSX workbook or as semicolon-separated CSV, from rows held in a vector or
 * supplied one at a time through SheetRows. Both workbook entry points meet in writeXlsx, which
 * checks the row limit and then either hands over to the streamed writer or builds the sheet with
 * libxlsxwriter. The CSV entry points share CsvLines, so in-memory and streamed exports format
 * their fields alike. File output goes through an atomic writer that supplies a temporary path,
 * and work on that path ends before the callback returns. The row loops report progress, and a
 * refusal leaves them as WriteCancelled.
 */
#include "platform/report/TableSheet.h"

#include "platform/format/DisplayFormat.h"
#include "platform/format/Text.h"
#include "platform/format/Utf8.h"
#include "platform/fs/FilePaths.h"
#include "platform/report/AtomicFile.h"
#include "platform/report/StreamedWorkbook.h"
#include "platform/report/XlsxSupport.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <tuple>

namespace lumeto::reporting {

namespace {

using xlsx::check;
using xlsx::rgb;
using xlsx::WorkbookPtr;

// -1 stands for no colour in the cache key, so a look without a fill or text colour is kept apart
// from one that has it.
long rgbOr(const std::optional<Color>& c) {
    return c ? static_cast<long>(rgb(*c)) : -1L;
}

// Every row a spreadsheet holds, title and header lines included.
constexpr std::size_t kMaxSheetRows = 1048576;
// Rows between two calls of the progress.
constexpr std::size_t kProgressStep = 4096;
// Bytes gathered before the streamed CSV writes them out.
constexpr std::size_t kCsvBuffer = 1 << 20;

// One lxw_format per distinct look; the workbook owns them.
class Formats {
public:
    // Keeps a reference to the table and the bare workbook pointer, so both must outlive this
    // object.
    Formats(lxw_workbook* wb, const SheetTable& table) : wb_(wb), table_(table) {}

    // Boils the look of a cell down to a key and makes a format only the first time that key turns
    // up. Row and cell may each be null: a header has neither, and the empty tail of a filled row
    // has no cell. A null result means the default look, which callers pass on to the library as
    // it is.
    lxw_format* get(const SheetRow* row, const SheetCell* cell, std::size_t column, bool header) {
        const bool number = cell && cell->number;
        // On a filled row the row's own text colour wins, and the cell's colour is ignored even
        // when fillText is unset.
        const std::optional<Color> text = row && row->fill ? row->fillText
                                          : cell           ? cell->color
                                                           : std::nullopt;
        // Only number cells carry a number format into the key, so text cells of different columns
        // with the same look share one format.
        const std::string* numberFormat = number ? &formatOf(column) : nullptr;
        const Key key{header || (row && row->bold),
                      numberFormat ? *numberFormat : std::string(),
                      rgbOr(row ? row->fill : std::nullopt),
                      rgbOr(text),
                      cell ? cell->indent : 0,
                      header};
        // A plain cell takes the default look: no format to look up per cell.
        if (key == Key{false, std::string(), -1L, -1L, 0, false})
            return nullptr;
        if (auto it = cache_.find(key); it != cache_.end())
            return it->second;
        lxw_format* f = workbook_add_format(wb_);
        if (std::get<0>(key))
            format_set_bold(f);
        if (numberFormat)
            format_set_num_format(f, numberFormat->c_str());
        if (row && row->fill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, rgb(*row->fill));
        }
        if (text)
            format_set_font_color(f, rgb(*text));
        if (cell && cell->indent > 0)
            format_set_indent(f, static_cast<std::uint8_t>(cell->indent));
        if (header)
            format_set_bottom(f, LXW_BORDER_THIN);
        cache_.emplace(key, f);
        return f;
    }

    // The look of the title lines: bold like a header, but without its bottom border. Made on
    // first use, so a table without titles adds no format for it.
    lxw_format* bold() {
        if (!bold_) {
            bold_ = workbook_add_format(wb_);
            format_set_bold(bold_);
        }
        return bold_;
    }

private:
    // The column's own format comes first. The table's format serves columns that leave theirs
    // empty and cells beyond the described columns.
    const std::string& formatOf(std::size_t column) const {
        if (column < table_.columns.size() && !table_.columns[column].numberFormat.empty())
            return table_.columns[column].numberFormat;
        return table_.numberFormat;
    }

    using Key = std::tuple<bool, std::string, long, long, int, bool>;
    lxw_workbook* wb_;
    const SheetTable& table_;
    std::map<Key, lxw_format*> cache_;
    lxw_format* bold_ = nullptr;
};

// Presents a vector through the SheetRows interface so that writeXlsx needs one loop only. It
// holds a reference: the vector must outlive it and stay unchanged while rows are read.
class VectorRows : public SheetRows {
public:
    explicit VectorRows(const std::vector<SheetRow>& rows) : rows_(rows) {}
    std::size_t size() const override { return rows_.size(); }
    // Assigns the whole row, so nothing of the previous one survives in the SheetRow that the
    // caller reuses.
    void fill(std::size_t index, SheetRow& row) const override { row = rows_[index]; }

private:
    const std::vector<SheetRow>& rows_;
};

// An empty progress means nobody is listening and the work goes on. When one is set, false from it
// becomes an exception, which takes the caller out of its row loop and out of the file callback.
void report(const SheetProgress& progress, std::size_t done, std::size_t total) {
    if (progress && !progress(done, total))
        throw WriteCancelled();
}

// What a spreadsheet would run as a formula or a command when it opens the file.
bool runnable(std::string_view text) {
    // Only the first character counts. Texts such as "-5" match too, but finite numbers in
    // ordinary columns go through appendCsvNumber and never reach this test.
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// A field quoted as RFC 4180 does it, when it holds the separator, a quote or
// a line break. A text that a spreadsheet would run gets a leading apostrophe
// and quotes, so that it opens as the text it is; control characters go.
void appendCsvField(std::string& out, std::string_view text, int indent = 0) {
    // Two spaces per indent level, so indent 2 gives four; a negative indent counts as none.
    const std::size_t spaces = static_cast<std::size_t>(std::max(0, indent)) * 2;
    // Most fields need none of the below: one look at each byte tells.
    if (spaces != 0 || !runnable(text)) {
        bool plain = true;
        for (const char ch : text) {
            const auto c = static_cast<unsigned char>(ch);
            // Bytes below 0x20 cover tabs and line breaks. 0xC2 is the UTF-8 lead byte of U+0080
            // to U+00BF, a range that begins with the C1 control characters, so such a text takes
            // the slower route, where hasControls decides.
            if (c < 0x20 || c == ';' || c == '"' || c == 0x7F || c == 0xC2) {
                plain = false;
                break;
            }
        }
        if (plain) {
            out.append(spaces, ' ');
            out += text;
            return;
        }
    }
    // Owns the cleaned copy that the view is pointed at, so it has to live until the end of the
    // function.
    std::string clean;
    if (text::hasControls(text)) {
        clean = text::withoutControls(text);
        text = clean;
    }
    // Asked again after cleaning, because dropping a leading control character can bring another
    // character to the front.
    const bool guard = spaces == 0 && runnable(text);
    // A text that left the quick scan only because of a 0xC2 byte, such as one with "§", is still
    // written without quotes here.
    if (!guard && text.find_first_of(";\"\r\n") == std::string_view::npos) {
        out.append(spaces, ' ');
        out += text;
        return;
    }
    // The apostrophe goes inside the quotes: =1+1 becomes "'=1+1". Quotes within the text are
    // doubled below, so 5" pipe becomes "5"" pipe".
    out += guard ? "\"'" : "\"";
    out.append(spaces, ' ');
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// The decimals of a pattern "0" or "0.00..." (fixed decimals, no grouping),
// which most columns have; -1 for any other.
int fixedDecimals(std::string_view pattern) {
    if (!pattern.starts_with('0'))
        return -1;
    if (pattern.size() == 1)
        return 0;
    // Eighteen characters are "0." and sixteen zeros, so the result is at most 16. "0.00" gives 2,
    // while "#,##0.00" has already failed on its first character.
    if (pattern[1] != '.' || pattern.size() > 18 ||
        pattern.find_first_not_of('0', 2) != std::string_view::npos)
        return -1;
    return static_cast<int>(pattern.size()) - 2;
}

// value with `decimals` fixed decimals and a decimal comma, rounded as
// DisplayFormat rounds (its 15 significant digits, half away from zero), a
// value that rounds to zero without its sign; false when it cannot tell
// (very large or very small values), and DisplayFormat writes it instead.
bool appendFixed(std::string& out, double value, int decimals) {
    // All rounding is done on the magnitude, so negative values round away from zero just as
    // positive ones do.
    const double magnitude = std::fabs(value);
    // Written as a negated comparison so that NaN is refused as well. Nothing has been appended to
    // out at this point, which lets the caller fall back to DisplayFormat.
    if (!(magnitude < 1e15) || (magnitude != 0 && magnitude < 1e-15))
        return false;
    // Most values are whole or in cents: when the value scaled to its
    // decimals is an integer n of at most 15 digits (n over the scale reads
    // back as the value), rounding to 15 digits and then to the decimals
    // gives n itself.
    constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    // Patterns with more than six decimals have no scale here and go straight to the digit route
    // below.
    if (decimals >= 0 && decimals < static_cast<int>(std::size(kScale))) {
        const double scale = kScale[decimals];
        const double scaled = std::round(magnitude * scale);
        // Dividing back proves that nothing was rounded off. 1234.5 with two decimals scales to
        // 123450, which gives 1234.5 again and is accepted; 9.999 scales to 1000, which gives 10,
        // and is left to the digit route.
        if (scaled < 1e15 && scaled / scale == magnitude) {
            char digits[24];
            const int size = static_cast<int>(
                std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(scaled))
                    .ptr -
                digits);
            if (value < 0 && scaled != 0)
                out += '-';
            // At least one digit before the comma: 5 cents is 0,05.
            const int whole = size - decimals;
            if (whole <= 0)
                out += '0';
            else
                out.append(digits, static_cast<std::size_t>(whole));
            if (decimals > 0) {
                out += ',';
                if (whole < 0)
                    out.append(static_cast<std::size_t>(-whole), '0');
                const int from = std::max(whole, 0);
                out.append(digits + from, static_cast<std::size_t>(size - from));
            }
            return true;
        }
    }
    // Fourteen decimals in scientific form make exactly 15 significant digits. Rounding then works
    // on those decimal digits, not on the binary value: 2.345 yields 234500000000000, whose fourth
    // digit 5 rounds it up to 2,35.
    char buf[32];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
    // d.dddddddddddddde±X: fifteen digits and the place of the point.
    char digits[16];
    int n = 0;
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits[n++] = *p;
    int exponent = 0;
    // from_chars accepts a minus sign but no plus, so the plus of a positive exponent is stepped
    // over.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exponent);
    // May be zero or negative for values below 1: 1234.5 has exponent 3 and point 4, while 0.006
    // has exponent -3 and point -2.
    int point = exponent + 1; // digits before the point
    // How many of the digits survive the rounding. A negative count means the value lies more than
    // one place below the last decimal: 0.0006 with two decimals has point -3 and keep -1.
    // Dropping all digits then makes it zero and keeps the index below from going negative.
    int keep = point + decimals;
    if (keep < 0)
        keep = 0, n = 0;
    if (keep < n) {
        // The first dropped digit alone decides, since a 5 rounds up whatever follows it.
        const bool up = digits[keep] >= '5';
        n = keep;
        if (up) {
            int i = n - 1;
            for (; i >= 0 && digits[i] == '9'; --i)
                digits[i] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                // The carry ran through every kept digit, so a 1 goes in front and the point moves
                // right: 9.999 with two decimals keeps 999, turns into 1000 with point 2, and
                // prints 10,00. With no digit kept the same step works: 0.006 becomes a lone 1
                // with point -1 and prints 0,01.
                std::memmove(digits + 1, digits, static_cast<std::size_t>(n));
                digits[0] = '1';
                ++n;
                ++point;
            }
        }
    }
    // The sign is decided after rounding, so -0.001 with two decimals comes out as 0,00.
    bool zero = true;
    for (int i = 0; i < n; ++i)
        zero = zero && digits[i] == '0';
    if (!zero && value < 0)
        out += '-';
    // Positions outside the kept digits read as zero. This fills in the zeros between the comma
    // and the first digit of a small value, and those after the last kept digit.
    const auto digitAt = [&](int i) { return i >= 0 && i < n ? digits[i] : '0'; };
    if (point <= 0)
        out += '0';
    for (int i = 0; i < point; ++i)
        out += digitAt(i);
    if (decimals > 0) {
        out += ',';
        for (int i = point; i < point + decimals; ++i)
            out += digitAt(i);
    }
    return true;
}

// Under the Brazilian convention whatever the user's settings: that is the file's promise.
void appendCsvNumber(std::string& out, double value, const DisplayFormat& pattern, int decimals) {
    // A negative count marks a pattern that fixedDecimals did not recognise. appendFixed leaves
    // out untouched when it returns false, so the number is not written twice.
    if (decimals >= 0 && appendFixed(out, value, decimals))
        return;
    static const FormatSettings kBrazil = FormatSettings::fromLocaleName("pt_BR");
    // Takes patterns of other shapes and magnitudes that appendFixed refuses.
    std::string s = pattern.format(value, kBrazil);
    // A value that rounds to zero is written without its sign.
    if (s.starts_with('-') && s.find_first_not_of("-0,") == std::string::npos)
        s.erase(0, 1);
    out += s;
}

// The CSV lines of a table, made one at a time.
class CsvLines {
public:
    // Works out the pattern of each column once, so that no row has to parse one. patterns_ and
    // decimals_ run parallel to table.columns. The table is held by reference and must outlive the
    // lines.
    explicit CsvLines(const SheetTable& table)
        : table_(table), fallback_(table.csvNumberPattern),
          fallbackDecimals_(fixedDecimals(table.csvNumberPattern)) {
        for (const SheetColumn& c : table.columns) {
            const std::string& pattern =
                c.csvPattern.empty() ? table.csvNumberPattern : c.csvPattern;
            patterns_.emplace_back(pattern);
            decimals_.push_back(fixedDecimals(pattern));
        }
    }

    // The header line is ended even when there are no headers, so the data always starts one line
    // after the titles, as it does in the workbook.
    void head(std::string& out) const {
        for (const std::string& line : table_.titleLines) {
            appendCsvField(out, line);
            out += "\r\n";
        }
        for (std::size_t i = 0; i < table_.headers.size(); ++i) {
            if (i)
                out += ';';
            appendCsvField(out, table_.headers[i]);
        }
        out += "\r\n";
    }

    // Appends to out without clearing it, so a caller can gather many rows in one buffer.
    void row(std::string& out, const SheetRow& row) const {
        for (std::size_t column = 0; column < row.cells.size(); ++column) {
            if (column)
                out += ';';
            const SheetCell& c = row.cells[column];
            // A csvText column writes the cell's text even when the cell has a number. NaN and
            // infinities fall back to the text too.
            const bool text = column < table_.columns.size() && table_.columns[column].csvText;
            if (c.number && std::isfinite(*c.number) && !text) {
                // Cells beyond the described columns use the table's pattern in place of a
                // column's.
                const bool own = column < patterns_.size();
                appendCsvNumber(out, *c.number, own ? patterns_[column] : fallback_,
                                own ? decimals_[column] : fallbackDecimals_);
            } else {
                appendCsvField(out, c.text, c.indent);
            }
        }
        out += "\r\n";
    }

private:
    const SheetTable& table_;
    DisplayFormat fallback_;
    int fallbackDecimals_;
    std::vector<DisplayFormat> patterns_;
    std::vector<int> decimals_;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void writeXlsx(const SheetTable& table, const SheetRows& rows, const std::string& path,
               const SheetProgress& progress, bool constantMemory) {
    // Also the number of lines above the data: with two titles they take rows 0 and 1, the header
    // row 2, and the data starts at row 3.
    const std::size_t first = table.titleLines.size() + 1; // the first data row
    // Checked before any file is touched. With one title line, first is 2, so 1,048,574 data rows
    // still fit.
    if (first + rows.size() > kMaxSheetRows)
        throw ReportError("A planilha comporta no máximo 1.048.576 linhas e a tabela tem " +
                          std::to_string(rows.size()) + ": grave-a como CSV");
    writeFileAtomically(path, [&](const std::string& tmp) {
        // Streamed exports leave here; what follows holds the whole sheet in memory until the
        // workbook is closed.
        if (constantMemory)
            return writeStreamedXlsx(table, rows, tmp, path, progress);
        const xlsx::QuietLibrary quiet;
        lxw_workbook_options options{};
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        WorkbookPtr wb(workbook_new_opt(tmp.c_str(), &options));
        if (!wb)
            throw ReportError("Não foi possível criar a planilha \"" + fs::shown(path) + "\"");
        try {
            lxw_worksheet* ws = workbook_add_worksheet(wb.get(), table.name.c_str());
            if (!ws)
                throw ReportError("Não foi possível criar a planilha \"" + fs::shown(path) + "\"");
            Formats formats(wb.get(), table);
            std::string scratch;

            for (std::size_t c = 0; c < table.columnWidths.size(); ++c) {
                const auto col = static_cast<lxw_col_t>(c);
                check(worksheet_set_column(ws, col, col, table.columnWidths[c], nullptr), path);
            }
            for (std::size_t l = 0; l < table.titleLines.size(); ++l)
                check(worksheet_write_string(ws, static_cast<lxw_row_t>(l), 0,
                                             xlsx::cellText(table.titleLines[l], scratch),
                                             formats.bold()),
                      path);
            // Zero-based, directly above the first data row.
            const auto headerRow = static_cast<lxw_row_t>(first - 1);
            for (std::size_t c = 0; c < table.headers.size(); ++c)
                check(worksheet_write_string(ws, headerRow, static_cast<lxw_col_t>(c),
                                             xlsx::cellText(table.headers[c], scratch),
                                             formats.get(nullptr, nullptr, c, true)),
                      path);
            // One row object is reused for the whole sheet, so fill has to replace everything the
            // previous row left in it.
            SheetRow row;
            const std::size_t count = rows.size();
            for (std::size_t r = 0; r < count; ++r) {
                if (r % kProgressStep == 0)
                    report(progress, r, count);
                rows.fill(r, row);
                const auto xr = static_cast<lxw_row_t>(r + first);
                // A shaded row is shaded across the whole table, its empty cells too.
                const std::size_t width =
                    std::max(row.cells.size(), row.fill ? table.headers.size() : 0);
                for (std::size_t c = 0; c < width; ++c) {
                    const auto xc = static_cast<lxw_col_t>(c);
                    const SheetCell* cell = c < row.cells.size() ? &row.cells[c] : nullptr;
                    // Asked for even when the cell is missing, since the fill of the row still has
                    // to show there.
                    lxw_format* f = formats.get(&row, cell, c, false);
                    // A finite number wins over text, and NaN or infinity, which a sheet cannot
                    // hold as a number, falls back to the text. A cell with neither is written
                    // only if it has a look to show, which keeps plain empty cells out of the
                    // sheet.
                    if (cell && cell->number && std::isfinite(*cell->number))
                        check(worksheet_write_number(ws, xr, xc, *cell->number, f), path);
                    else if (cell && !cell->text.empty())
                        check(worksheet_write_string(ws, xr, xc,
                                                     xlsx::cellText(cell->text, scratch), f),
                              path);
                    else if (f)
                        check(worksheet_write_blank(ws, xr, xc, f), path);
                }
            }
            // Reports completion before the workbook is closed, so a refusal here still cancels
            // the export.
            report(progress, count, count);
            // The split lies above row first, so the title lines stay in view together with the
            // header.
            worksheet_freeze_panes(ws, static_cast<lxw_row_t>(first),
                                   table.freezeFirstColumn ? 1 : 0);
        } catch (const WriteCancelled&) {
            // Dropped unwritten: closing would write the whole workbook first.
            lxw_workbook_free(wb.release());
            throw;
        }
        // The library assembles the file on closing, so this has to happen inside the callback,
        // while the temporary path is still ours to write.
        xlsx::closeWorkbook(std::move(wb), path);
    });
}

} // namespace

void writeTableXlsx(const SheetTable& table, const std::string& path) {
    // The temporary VectorRows lives until this call returns, which is as long as writeXlsx needs
    // it. The empty progress means that this export cannot be cancelled.
    writeXlsx(table, VectorRows(table.rows), path, {}, false);
}

void writeTableXlsx(const SheetTable& table, const SheetRows& rows, const std::string& path,
                    const SheetProgress& progress) {
    writeXlsx(table, rows, path, progress, true);
}

std::string tableCsv(const SheetTable& table) {
    const CsvLines lines(table);
    // The UTF-8 byte order mark, by which spreadsheets recognise the encoding; without it accented
    // letters may open garbled.
    std::string out = "\xEF\xBB\xBF";
    lines.head(out);
    for (const SheetRow& row : table.rows)
        lines.row(out, row);
    return out;
}

// Picks the format from the text after the last dot, in any letter case: "Vendas.XLSX" is a
// workbook. A path without a dot gives an empty ending and is refused, and so is one whose last
// dot belongs to a folder name.
void writeTableFile(const SheetTable& table, const std::string& path) {
    const auto dot = path.find_last_of('.');
    const std::string ending = text::lowerAscii(dot == std::string::npos ? "" : path.substr(dot));
    if (ending == ".xlsx")
        writeTableXlsx(table, path);
    else if (ending == ".csv")
        writeTableCsv(table, path);
    else
        throw ReportError("Formato de arquivo desconhecido: \"" + path + "\" (use .xlsx ou .csv)");
}

void writeTableCsv(const SheetTable& table, const std::string& path) {
    writeTextFileAtomically(path, tableCsv(table));
}

// Writes the same bytes as tableCsv for the same rows, but holds only about a buffer's worth of
// them at a time.
void writeTableCsv(const SheetTable& table, const SheetRows& rows, const std::string& path,
                   const SheetProgress& progress) {
    writeFileAtomically(path, [&](const std::string& tmp) {
        // Local to the callback, so the file is closed on every way out, before
        // writeFileAtomically carries on with the temporary file.
        const std::unique_ptr<std::FILE, FileCloser> file(fs::openFile(tmp, "wb"));
        if (!file)
            throw ReportError("Não foi possível gravar o arquivo \"" + fs::shown(path) +
                              "\": " + fs::reason(errno));
        // The lines are gathered here; the C library's buffer would only split them.
        std::setvbuf(file.get(), nullptr, _IONBF, 0);
        const CsvLines lines(table);
        std::string buffer = "\xEF\xBB\xBF";
        // The 64 KiB on top leave room for the row that crosses the flush threshold, so that the
        // buffer seldom has to grow.
        buffer.reserve(kCsvBuffer + 64 * 1024);
        lines.head(buffer);
        // A short write raises an error at once. After a full one the buffer is emptied for the
        // next rows.
        auto flush = [&] {
            if (std::fwrite(buffer.data(), 1, buffer.size(), file.get()) != buffer.size())
                throw ReportError("Não foi possível gravar o arquivo \"" + fs::shown(path) +
                                  "\": " + fs::reason(errno));
            buffer.clear();
        };
        SheetRow row;
        const std::size_t count = rows.size();
        for (std::size_t r = 0; r < count; ++r) {
            if (r % kProgressStep == 0)
                report(progress, r, count);
            rows.fill(r, row);
            lines.row(buffer, row);
            // Written a MiB at a time: fewer system calls, little memory.
            if (buffer.size() >= kCsvBuffer)
                flush();
        }
        // Writes what is left below the threshold; for a table without rows that is the byte order
        // mark, the titles and the header.
        flush();
        // FileCloser drops the result of fclose, so a failure is looked for here, where it can
        // still be raised.
        if (std::fflush(file.get()) != 0)
            throw ReportError("Não foi possível gravar o arquivo \"" + fs::shown(path) +
                              "\": " + fs::reason(errno));
        // The last chance to cancel: a refusal throws out of the callback even though all the
        // lines have been written.
        report(progress, count, count);
    });
}

} // namespace lumeto::reporting
