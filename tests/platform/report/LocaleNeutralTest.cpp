// Every writer writes the same bytes whatever locale the process is in: a Qt
// application takes LC_NUMERIC from the environment, and pt_BR's decimal
// comma must not reach a file ("<v>1205,14</v>" is no number to a reader).
#include "platform/format/DisplayFormat.h"
#include "platform/format/FormatSettings.h"
#include "platform/json/JsonWriter.h"
#include "platform/report/AtomicFile.h"
#include "platform/report/HtmlWriter.h"
#include "platform/report/PageFile.h"
#include "platform/report/PdfInfo.h"
#include "platform/report/TableSheet.h"
#include "platform/report/XlsxWriter.h"
#include "platform/report/XmlSpreadsheetWriter.h"

#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

namespace lumeto::reporting {
namespace {

using lumeto::testing::commandOutput;
using lumeto::testing::zipPart;

// Every part of a workbook but its creation time.
std::string workbookParts(const std::string& file) {
    // Joins the name and unpacked content of each part, so the zip container's own bytes don't
    // count in the comparison. Parts whose name starts with '[' are left out as well as
    // docProps/core.xml.
    std::string all;
    std::istringstream names(commandOutput("unzip -Z1 '" + file + "'"));
    for (std::string name; std::getline(names, name);)
        if (name != "docProps/core.xml" && !name.starts_with("["))
            all += name + "\n" + zipPart(file, name) + "\n";
    return all;
}

// Positions and sizes have fractions on purpose: a number such as 10.5 shows a locale's comma,
// where a whole number would look the same in both runs.
PreparedPage figurePage() {
    PreparedPage page;
    ReportObject caption;
    caption.name = "Memo1";
    caption.rect = {10.5, 12.25, 40.75, 5.5};
    caption.text = "Entradas";
    caption.font = {"Arial Narrow", 8.5, true, false};
    ReportObject figure = caption;
    figure.name = "Memo2";
    figure.rect = {51.25, 12.25, 30.5, 5.5};
    figure.text = "1.205,14";
    figure.halign = HAlign::Right;
    page.objects = {caption, figure};
    return page;
}

// Cells hold the shown text and the number apart: "1.205,14" beside 1205.14, and "15/03/2019"
// beside 43539. The comma in the text is data and must stay, while the number must be written with
// a point.
SheetTable figureTable() {
    SheetTable t;
    t.headers = {"Conta", "Valor", "Data"};
    t.columnWidths = {30.5, 12.75};
    t.columns = {{}, {}, {"dd/mm/yyyy", "", true}};
    SheetRow row;
    row.cells = {
        {"Entradas", {}, {}, 1}, {"1.205,14", 1205.14, {}, 0}, {"15/03/2019", 43539.0, {}, 0}};
    t.rows = {row, row};
    return t;
}

class Rows : public SheetRows {
public:
    std::size_t size() const override { return 3; }
    // The three rows get 0.5, 1000.75 and 2001 in the second cell, which has no text, so the
    // writer must format the number itself.
    void fill(std::size_t i, SheetRow& row) const override {
        row.cells = {{"x", {}, {}, 0}, {"", 0.5 + static_cast<double>(i) * 1000.25, {}, 0}};
    }
};

// One way of producing output: a name for the failure trace and a function that returns the bytes
// to compare. The function may write into the given folder.
struct Writer {
    const char* name;
    std::function<std::string(const lumeto::testing::TempDir&)> bytes;
};

std::string fileText(const std::filesystem::path& p) {
    return readTextFile(p.string());
}

// Each function builds its input anew when called, so nothing formatted under one locale is reused
// under the other. Those that write a file use the same name in both runs and read it back at
// once, before the next run replaces it.
const Writer kWriters[] = {
    {"table XLSX",
     [](const auto& d) {
         writeTableXlsx(figureTable(), (d / "t.xlsx").string());
         return workbookParts((d / "t.xlsx").string());
     }},
    {"streamed XLSX",
     [](const auto& d) {
         writeTableXlsx(figureTable(), Rows(), (d / "s.xlsx").string());
         return workbookParts((d / "s.xlsx").string());
     }},
    {"page XLSX",
     [](const auto& d) {
         writeXlsx(figurePage(), {}, (d / "p.xlsx").string());
         return workbookParts((d / "p.xlsx").string());
     }},
    {"CSV", [](const auto&) { return tableCsv(figureTable()); }},
    {"streamed CSV",
     [](const auto& d) {
         writeTableCsv(figureTable(), Rows(), (d / "s.csv").string());
         return fileText(d / "s.csv");
     }},
    {"HTML", [](const auto&) { return htmlPage(figurePage(), {}, "Balancete"); }},
    {"XML spreadsheet",
     [](const auto& d) {
         writeXmlSpreadsheet(figurePage(), {}, (d / "p.xml").string());
         std::string x = fileText(d / "p.xml");
         // The creation time is the one part that may differ.
         const auto at = x.find("<Created>");
         // Takes out 30 characters: the 9 of the tag itself and the 21 after it. Without this, two
         // runs in different seconds would differ.
         return at == std::string::npos ? x : x.erase(at, 30);
     }},
    {"saved page", [](const auto&) { return writePageText(figurePage()); }},
    {"PDF information",
     [](const auto&) {
         const std::string pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\nxref\n0 2\n"
                                 "trailer\n<< /Size 2 /Root 1 0 R >>\nstartxref\n46\n%%EOF\n";
         return withPdfInfo(pdf, {{"Subject", "Saldo 1.205,14"}});
     }},
    {"JSON",
     [](const auto&) {
         std::string out;
         // The three numbers are run together without a separator, as the text is only compared
         // and never parsed. They cover a plain fraction, a small negative and a magnitude where
         // exponent notation is common.
         json::appendDouble(out, 1205.14);
         json::appendDouble(out, -0.001);
         json::appendDouble(out, 1e21);
         return out;
     }},
    {"numbers in text",
     [](const auto&) {
         // Both settings name their locale, so a comma in the pt_BR half comes from FormatSettings
         // and must not depend on the process.
         FormatSettings dot = FormatSettings::fromLocaleName("en_US");
         return dot.formatNumber(1205.14) + " " +
                DisplayFormat("#,##0.00").format(1205.14, FormatSettings::fromLocaleName("pt_BR"));
     }},
};

// Where two outputs part, with a little of each around it.
std::string firstDifference(const std::string& a, const std::string& b) {
    // If one text is the start of the other, i stops at the shorter length. from never exceeds i,
    // so substr stays in range for both; with i = 100 the excerpt covers bytes 60 to 139. The test
    // for 40 keeps the unsigned subtraction from wrapping.
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const std::size_t from = i < 40 ? 0 : i - 40;
    return "at byte " + std::to_string(i) + ": \"" + a.substr(from, 80) + "\" vs \"" +
           b.substr(from, 80) + "\"";
}

class LocaleNeutral : public ::testing::Test {
protected:
    // The locale belongs to the whole process, and a failed ASSERT leaves the test early. TearDown
    // still runs then, so later tests don't inherit pt_BR.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(LocaleNeutral, EveryWriterWritesTheSameBytesInTheBrazilianLocale) {
    const lumeto::testing::TempDir dir{"locale"};
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(std::setlocale(LC_ALL, "C"));
        const std::string plain = w.bytes(dir);
        ASSERT_TRUE(std::setlocale(LC_ALL, "pt_BR.UTF-8"))
            << "the pt_BR.UTF-8 locale is missing: scripts/deps makes it";
        // Proves that the locale really brings a comma; otherwise the two runs would agree without
        // testing anything.
        ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
        const std::string brazil = w.bytes(dir);
        // Compared as a bool so that a failure prints a short excerpt and not two whole workbooks.
        EXPECT_TRUE(brazil == plain) << firstDifference(plain, brazil);
        std::setlocale(LC_ALL, "C");
    }
}

TEST_F(LocaleNeutral, WorkbookNumbersKeepTheirPointUnderTheBrazilianLocale) {
    ASSERT_TRUE(std::setlocale(LC_ALL, "pt_BR.UTF-8"));
    const lumeto::testing::TempDir dir{"locale"};
    const std::string file = (dir / "t.xlsx").string();
    writeTableXlsx(figureTable(), file);
    const std::string sheet = zipPart(file, "xl/worksheets/sheet1.xml");
    // Comparing two runs can't tell a number that is wrong in both, so the expected cell is
    // spelled out here.
    EXPECT_NE(sheet.find("<v>1205.14</v>"), std::string::npos) << sheet;
    // Nor a width or a margin with a comma.
    EXPECT_FALSE(std::regex_search(sheet, std::regex(R"(="-?[0-9]+,[0-9]+")"))) << sheet;
    // The process keeps its own locale after the write.
    EXPECT_EQ(std::localeconv()->decimal_point, std::string(","));
}

} // namespace
} // namespace lumeto::reporting
