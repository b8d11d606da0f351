// A workbook of one sheet written as its rows come: the sheet's XML goes
// through deflate straight into the zip, and only the distinct looks are
// held. libxlsxwriter, even in its constant-memory mode, prints every number
// with printf and compresses at its default level: a million rows of a
// detail take it about five times our budget, so the streamed export of
// TableSheet writes its workbook here.
#pragma once

#include "platform/report/TableSheet.h"

#include <string>

namespace lumeto::reporting {

// Writes table and rows as one sheet into file (a temporary the caller
// renames); path names the file in messages. The same workbook as the
// libxlsxwriter writer makes: bold title lines and header row, the header
// row (and the first column) frozen, column widths, number cells in their
// column's format, row and cell colours. Raises ReportError, WriteCancelled
// when progress says stop.
void writeStreamedXlsx(const SheetTable& table, const SheetRows& rows, const std::string& file,
                       const std::string& path, const SheetProgress& progress);

} // namespace lumeto::reporting
