/*
 * Writes a loaded table's cells to XLSX or CSV by the shortest route. Both writers walk the table
 * row by row, leave null cells empty, and share one helper that decides whether a cell goes out as
 * a number or as the table's text. Neither writes a header line.
 */
#include "bench/ExportPeers.h"

#include "platform/memtable/MemTable.h"

#include <xlsxwriter.h>

#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace lumeto::bench {

namespace {

using memtable::FieldType;

// The value of a cell as a spreadsheet number (dates as serials), or false for text.
bool numberOf(const memtable::MemTable& t, int r, int c, double& out) {
    switch (t.fieldDef(c).type) {
    case FieldType::Integer:
        out = t.integerAt(r, c);
        return true;
    case FieldType::Float:
        out = t.floatAt(r, c);
        return true;
    case FieldType::Date:
        // Table dates count days from 1 January 1970, which is serial 25569 in a spreadsheet:
        // 17956 (1 March 2019) becomes 43525.
        out = t.dateAt(r, c) + 25569.0;
        return true;
    default:
        return false;
    }
}

} // namespace

void peerXlsx(const memtable::MemTable& t, const std::string& path) {
    lxw_workbook_options options{};
    // This mode flushes a row once a later one begins, so cells must come in row order, as the
    // loops below give them.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    const int rows = t.totalRowCount(), fields = t.fieldCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < fields; ++c) {
            if (t.isNull(r, c))
                continue;
            double v = 0;
            if (numberOf(t, r, c, v))
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v, nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c),
                                       std::string(t.textAt(r, c)).c_str(), nullptr);
        }
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw std::runtime_error("peer xlsx failed");
}

void peerCsv(const memtable::MemTable& t, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("peer csv failed");
    std::string buffer;
    buffer.reserve(1 << 20);
    const int rows = t.totalRowCount(), fields = t.fieldCount();
    char digits[32];
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < fields; ++c) {
            // The separator comes before the null check, so a null keeps its place: 1, null, 2 is
            // written as 1.00;;2.00.
            if (c)
                buffer += ';';
            if (t.isNull(r, c))
                continue;
            double v = 0;
            if (numberOf(t, r, c, v)) {
                const auto end =
                    std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 2);
                buffer.append(digits, end.ptr);
            } else {
                buffer += t.textAt(r, c);
            }
        }
        buffer += "\r\n";
        // Flushing 4,096 bytes short of the reserved 1 MiB leaves room for the next row without
        // the buffer growing.
        if (buffer.size() > (1 << 20) - 4096) {
            std::fwrite(buffer.data(), 1, buffer.size(), f);
            buffer.clear();
        }
    }
    std::fwrite(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
}

} // namespace lumeto::bench
