#include "platform/report/TableSheet.h"

#include "platform/format/DisplayFormat.h"
#include "platform/report/AtomicFile.h"
#include "platform/report/XlsxSupport.h"

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace lumeto::reporting {

namespace {

using xlsx::check;
using xlsx::rgb;
using xlsx::WorkbookPtr;

long rgbOr(const std::optional<Color>& c) {
    return c ? static_cast<long>(rgb(*c)) : -1L;
}

// One lxw_format per distinct look; the workbook owns them.
class Formats {
public:
    Formats(lxw_workbook* wb, std::string numberFormat)
        : wb_(wb), numberFormat_(std::move(numberFormat)) {}

    lxw_format* get(const SheetRow* row, const SheetCell* cell, bool header) {
        const bool number = cell && cell->number;
        const std::optional<Color> text = row && row->fill ? row->fillText
                                          : cell           ? cell->color
                                                           : std::nullopt;
        const Key key{header || (row && row->bold), number, rgbOr(row ? row->fill : std::nullopt),
                      rgbOr(text), cell ? cell->indent : 0};
        if (auto it = cache_.find(key); it != cache_.end())
            return it->second;
        lxw_format* f = workbook_add_format(wb_);
        if (std::get<0>(key))
            format_set_bold(f);
        if (number)
            format_set_num_format(f, numberFormat_.c_str());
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

private:
    using Key = std::tuple<bool, bool, long, long, int>;
    lxw_workbook* wb_;
    std::string numberFormat_;
    std::map<Key, lxw_format*> cache_;
};

// A field quoted as RFC 4180 does it, when it holds the separator, a quote or a line break.
std::string csvField(const std::string& text) {
    if (text.find_first_of(";\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

// Under the Brazilian convention whatever the user's settings: that is the file's promise.
std::string csvNumber(double value, const std::string& pattern) {
    static const FormatSettings kBrazil = FormatSettings::fromLocaleName("pt_BR");
    std::string s = DisplayFormat(pattern).format(value, kBrazil);
    // A value that rounds to zero is written without its sign.
    if (s.starts_with('-') && s.find_first_not_of("-0,") == std::string::npos)
        s.erase(0, 1);
    return s;
}

} // namespace

void writeTableXlsx(const SheetTable& table, const std::string& path) {
    writeFileAtomically(path, [&](const std::string& tmp) {
        WorkbookPtr wb(workbook_new(tmp.c_str()));
        if (!wb)
            throw ReportError("Não foi possível criar a planilha \"" + path + "\"");
        lxw_worksheet* ws = workbook_add_worksheet(wb.get(), table.name.c_str());
        if (!ws)
            throw ReportError("Não foi possível criar a planilha \"" + path + "\"");
        Formats formats(wb.get(), table.numberFormat);

        for (std::size_t c = 0; c < table.columnWidths.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            check(worksheet_set_column(ws, col, col, table.columnWidths[c], nullptr), path);
        }
        for (std::size_t c = 0; c < table.headers.size(); ++c)
            check(worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), table.headers[c].c_str(),
                                         formats.get(nullptr, nullptr, true)),
                  path);
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const SheetRow& row = table.rows[r];
            const auto xr = static_cast<lxw_row_t>(r + 1);
            // A shaded row is shaded across the whole table, its empty cells too.
            const std::size_t width =
                std::max(row.cells.size(), row.fill ? table.headers.size() : 0);
            for (std::size_t c = 0; c < width; ++c) {
                const auto xc = static_cast<lxw_col_t>(c);
                const SheetCell* cell = c < row.cells.size() ? &row.cells[c] : nullptr;
                lxw_format* f = formats.get(&row, cell, false);
                if (cell && cell->number && std::isfinite(*cell->number))
                    check(worksheet_write_number(ws, xr, xc, *cell->number, f), path);
                else if (cell && !cell->text.empty())
                    check(worksheet_write_string(ws, xr, xc, cell->text.c_str(), f), path);
                else if (f)
                    check(worksheet_write_blank(ws, xr, xc, f), path);
            }
        }
        worksheet_freeze_panes(ws, 1, 1);
        xlsx::closeWorkbook(std::move(wb), path);
    });
}

std::string tableCsv(const SheetTable& table) {
    std::string out = "\xEF\xBB\xBF";
    auto line = [&out](const auto& fields, auto text) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i)
                out += ';';
            out += text(fields[i]);
        }
        out += "\r\n";
    };
    line(table.headers, [](const std::string& h) { return csvField(h); });
    const std::string& pattern = table.csvNumberPattern;
    for (const SheetRow& row : table.rows)
        line(row.cells, [&pattern](const SheetCell& c) {
            const std::string indent(static_cast<std::size_t>(std::max(0, c.indent)) * 2, ' ');
            return c.number && std::isfinite(*c.number) ? csvNumber(*c.number, pattern)
                                                        : csvField(indent + c.text);
        });
    return out;
}

void writeTableCsv(const SheetTable& table, const std::string& path) {
    writeTextFileAtomically(path, tableCsv(table));
}

} // namespace lumeto::reporting
