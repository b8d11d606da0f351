// The table writers read back: the XLSX parts and the CSV text.
#include "platform/report/TableSheet.h"
#include "platform/format/DisplayFormat.h"
#include "platform/format/FormatSettings.h"
#include "platform/report/HtmlWriter.h"

#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <sstream>

namespace lumeto::reporting {
namespace {

namespace fs = std::filesystem;

std::string unzip(const fs::path& file, const char* part) {
    return lumeto::testing::zipPart(file.string(), part);
}

// The order of the rows fixes the cell addresses the XLSX test looks for: the headers are row 1,
// the heading row 2, the figures row 3 and the texts row 4, so 1234567.891 is in C3 and the dash
// in C4. The heading has one cell under three headers, so a row may be shorter than the header.
SheetTable sample() {
    SheetTable t;
    t.name = "Lojas lado a lado";
    t.headers = {"Conta", "Arvela", "Rede"};
    SheetRow heading;
    heading.bold = true;
    heading.fill = Color{0, 100, 0};
    heading.fillText = colors::white;
    heading.cells = {{"Estoque", {}, {}, 0}};
    SheetRow row;
    // A cell is its text, its optional value, its colour and its indent. Text and value differ
    // here (1.234.567,89 against 1234567.891), so the tests can tell which of the two a writer
    // used.
    row.cells = {{"Entradas", {}, {}, 1},
                 {"-1.234,56", -1234.56, colors::red, 0},
                 {"1.234.567,89", 1234567.891, {}, 0}};
    SheetRow text;
    text.cells = {{"Preço; \"novo\"", {}, {}, 0}, {"", {}, {}, 0}, {"—", {}, {}, 0}};
    t.rows = {heading, row, text};
    return t;
}

// Feeds a vector to the writer overload that asks for one row at a time. fill() assigns the whole
// row, so nothing of the row before it stays in a buffer the caller uses again.
class VectorRowsForTest : public SheetRows {
public:
    explicit VectorRowsForTest(const std::vector<SheetRow>& rows) : rows_(rows) {}
    std::size_t size() const override { return rows_.size(); }
    void fill(std::size_t i, SheetRow& row) const override { row = rows_[i]; }

private:
    // A reference and not a copy: the vector must outlive this object. The tests build the object
    // inside the call to the writer and keep the vector in a local.
    const std::vector<SheetRow>& rows_;
};

class TableSheetTest : public ::testing::Test {
protected:
    const lumeto::testing::TempDir temp{"sheet"};
    // Declared after temp because members are initialised in that order and this one calls
    // temp.path().
    const fs::path& dir = temp.path();
};

TEST_F(TableSheetTest, XlsxKeepsNumbersAsNumbersWithTheBoardsFormatAndFreezesTheHeaderAndCaptions) {
    const fs::path file = dir / "t.xlsx";
    writeTableXlsx(sample(), file.string());
    const std::string sheet = unzip(file, "xl/worksheets/sheet1.xml");
    const std::string styles = unzip(file, "xl/styles.xml");
    const std::string workbook = unzip(file, "xl/workbook.xml");

    EXPECT_NE(workbook.find("name=\"Lojas lado a lado\""), std::string::npos) << workbook;
    // The header row and the caption column stay in view.
    EXPECT_NE(sheet.find("<pane xSplit=\"1\" ySplit=\"1\" topLeftCell=\"B2\" activePane="
                         "\"bottomRight\" state=\"frozen\"/>"),
              std::string::npos)
        << sheet;
    // Figures are number cells (no t="s"), with the full value.
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<c r="B3" s="\d+"><v>-1234.56</v></c>)")))
        << sheet;
    // The third decimal shows that the value was stored and not its text, which is already rounded
    // to 1234567,89.
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<c r="C3" s="\d+"><v>1234567.891</v></c>)")))
        << sheet;
    // The dash of a sum not made is text.
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<c r="C4"( s="\d+")? t="s">)"))) << sheet;
    // sample() sets no column patterns, so this is the format figures get without one. Inside the
    // file the comma groups and the point is the decimal mark, whatever the language of the
    // program that shows it.
    EXPECT_NE(styles.find("formatCode=\"#,##0.00;[Red]-#,##0.00\""), std::string::npos) << styles;
    // The heading row is shaded in its hue, and bold.
    EXPECT_NE(styles.find("<fgColor rgb=\"FF006400\"/>"), std::string::npos) << styles;
    EXPECT_NE(styles.find("<b/>"), std::string::npos);
    // The caption Entradas has indent 1. In the workbook that is a cell style; in the CSV it
    // becomes two leading spaces.
    EXPECT_NE(styles.find("indent=\"1\""), std::string::npos) << styles;
}

TEST_F(TableSheetTest, CsvIsUtf8WithBomSemicolonsAndADecimalComma) {
    const std::string csv = tableCsv(sample());
    // Figures come from the value, without grouping: -1.234,56 goes out as -1234,56, and
    // 1234567.891 is rounded to two decimals. The heading's missing cells add no separators, while
    // the empty cell in the last row keeps its place between two semicolons. Only the field
    // holding a semicolon and quotes is quoted, with its quotes doubled.
    EXPECT_EQ(csv, "\xEF\xBB\xBF"
                   "Conta;Arvela;Rede\r\n"
                   "Estoque\r\n"
                   "  Entradas;-1234,56;1234567,89\r\n"
                   "\"Preço; \"\"novo\"\"\";;—\r\n");
    const fs::path file = dir / "t.csv";
    writeTableCsv(sample(), file.string());
    // Read in binary, so that the \r\n line ends are compared as they are on disk on every
    // platform.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), csv);
}

TEST_F(TableSheetTest, CsvWritesAValueThatRoundsToZeroWithoutASign) {
    SheetTable t;
    t.headers = {"a", "b"};
    // The nearest double to 2.005 lies slightly below it, yet 2,01 is expected: the rounding must
    // go by the decimal number and not by the exact binary one. -0.001 rounds to zero and must
    // lose its minus.
    t.rows = {SheetRow{{{"", -0.001, {}, 0}, {"", 2.005, {}, 0}}, false, {}, {}}};
    EXPECT_EQ(tableCsv(t), "\xEF\xBB\xBF"
                           "a;b\r\n0,00;2,01\r\n");
}

TEST_F(TableSheetTest, CsvCellsThatASpreadsheetWouldRunStayTextAndControlsNeverReachTheFile) {
    // Texts with a NUL are given with their length, as a plain literal would end there. The
    // literal is split after \x01 and \x85 because the C or D that follows is a hex digit and
    // would be read as part of the escape.
    struct Case {
        std::string text;
        // The field as it must stand in the file. A text that starts with one of the risky
        // characters gets an apostrophe in front and quotes around it. Controls must be dropped
        // before that check: in "\0=1" the equals sign comes first only once the NUL is gone. A
        // leading tab or carriage return is kept behind the apostrophe. This concerns texts only:
        // the figure -1234,56 in the test above goes out bare.
        std::string field;
        const char* why;
    } cases[] = {
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\"", "a formula"},
        {"+55 11 9999", "\"'+55 11 9999\"", "a plus runs too"},
        {"-2+3", "\"'-2+3\"", "so does a minus"},
        {"@SUM(A1)", "\"'@SUM(A1)\"", "and an at sign"},
        {"\tcmd", "\"'\tcmd\"", "a leading tab"},
        {"\rcmd", "\"'\rcmd\"", "a leading carriage return"},
        {std::string("A\0B\x01"
                     "C\x7F\xC2\x85"
                     "D",
                     9),
         "ABCD", "NUL, C0, DEL and C1 dropped"},
        {std::string("\0=1", 3), "\"'=1\"", "a control hiding a formula"},
        {"a=b-c", "a=b-c", "an operator inside is harmless"},
        {"Preço ç", "Preço ç", "accents are no controls"},
    };
    for (const Case& c : cases) {
        SheetTable t;
        t.headers = {"a"};
        t.rows = {SheetRow{{{c.text, {}, {}, 0}}, false, {}, {}}};
        EXPECT_EQ(tableCsv(t), "\xEF\xBB\xBF"
                               "a\r\n" +
                                   c.field + "\r\n")
            << c.why;
    }
}

TEST_F(TableSheetTest, XlsxAndMarkupCellsKeepTheirWholeTextPastANul) {
    // The HTML and XML spreadsheet writers escape every text through this.
    EXPECT_EQ(escapeMarkup(std::string("a\0<b>\x1B[2J", 9)), "a&lt;b&gt;[2J");
    SheetTable t;
    t.headers = {"a"};
    // The length 14 takes in the NUL, the \x02 and the final exclamation mark; a writer that
    // stopped at the NUL would leave only "antes".
    t.rows = {SheetRow{{{std::string("antes\0depois\x02!", 14), {}, {}, 0}}, false, {}, {}}};
    const fs::path file = dir / "controles.xlsx"; // "nul" names a device on Windows
    writeTableXlsx(t, file.string());
    // The overload that takes the whole table keeps its texts in the shared strings part.
    EXPECT_NE(unzip(file, "xl/sharedStrings.xml").find("<t>antesdepois!</t>"), std::string::npos);
    // The overload that takes its rows from a SheetRows writes texts inside the sheet itself, so
    // the same text has to be looked for there. It replaces the file written just before.
    writeTableXlsx(t, VectorRowsForTest(t.rows), file.string());
    EXPECT_NE(unzip(file, "xl/worksheets/sheet1.xml").find("<t>antesdepois!</t>"),
              std::string::npos);
}

TEST_F(TableSheetTest, CsvNumbersAreWrittenAsTheirDisplayPatternWritesThem) {
    // The columns' fixed patterns take a short way; it must agree to the byte.
    const char* patterns[] = {"0", "0.0", "0.00", "0.0000", "0.##"};
    // Chosen for the edges of rounding: both zeros, decimal halves that a double cannot hold,
    // 9.995 and 99.995, where rounding up adds a digit, and sizes up to 1e16, where doubles are
    // further apart than one.
    std::vector<double> values = {0,      -0.0,  0.005,  2.005,      -2.005,    0.004999,
                                  -0.001, 9.995, 99.995, 0.5,        -0.5,      1e14 + 0.5,
                                  1e15,   -1e16, 1e-16,  123456.785, 0.1 + 0.2, 1.0 / 3};
    // The seed is fixed, so each run and each platform draws the same values and a failure can be
    // repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 5000; ++i) {
        // Powers of ten from -4 to 9, applied to thousandths between -1000 and 1000, so the values
        // go from tiny fractions to 1e12.
        const double scale = std::pow(10.0, static_cast<int>(random() % 14) - 4);
        values.push_back((static_cast<double>(random() % 2000001) - 1000000) / 1000 * scale);
        values.push_back(static_cast<double>(random() % 100000) + 0.005); // halves that are not
        // Amounts in cents, and whole ones, as most cells are.
        values.push_back((static_cast<double>(random() % 2000000001) - 1e9) / 100);
        // Below 1e15 a whole number fits a double exactly, so no digit may change.
        values.push_back(static_cast<double>(random() % 1000000000000000));
    }
    const FormatSettings brazil = FormatSettings::fromLocaleName("pt_BR");
    for (const char* pattern : patterns) {
        SheetTable t;
        t.headers = {"v"};
        // The second member is the pattern the CSV writes the column with; the first one is left
        // empty here.
        t.columns = {{"", pattern, false}};
        std::string expected = "\xEF\xBB\xBF"
                               "v\r\n";
        for (double v : values) {
            t.rows.push_back(SheetRow{{{"", v, {}, 0}}, false, {}, {}});
            std::string s = DisplayFormat(pattern).format(v, brazil);
            // The CSV writes zero without a sign, so the expected text drops it too: "-0,00" has
            // nothing but minus, zeros and comma and becomes "0,00", while "-0,01" keeps its
            // minus.
            if (s.starts_with('-') && s.find_first_not_of("-0,") == std::string::npos)
                s.erase(0, 1);
            expected += s + "\r\n";
        }
        // EXPECT_TRUE and not EXPECT_EQ, so that a failure names the pattern instead of printing
        // two texts of some 20,000 lines.
        EXPECT_TRUE(tableCsv(t) == expected) << pattern;
    }
}

// Enough rows for the sheet's XML to be deflated in many chunks on several
// threads, with values that take each way a number is written (whole, in
// cents, any other, signed zero, extremes), dates and texts with markup:
// two independent readers must get every one back as it was.
TEST_F(TableSheetTest, XlsxStreamedInManyChunksReadsBackEveryValueAndDateInTwoReaders) {
    SheetTable t;
    t.name = "Linhas";
    // The title takes row 1 and pushes the headers to row 2, so the data starts at row 3. Both
    // readers below count on that: one has min_row=3, the other skips two lines.
    t.titleLines = {"Faturamento · Loja: Arvela"};
    t.headers = {"ID", "Data", "Valor", "Nome"};
    // Formats for the first two columns only; Valor and Nome go without. The true marks the column
    // whose numbers are read back as dates.
    t.columns = {{"0", "0", false}, {"dd/mm/yyyy", "", true}};
    t.freezeFirstColumn = false;
    // Among them the smallest double above zero (5e-324), and a number at 2^52, from where doubles
    // are a whole unit apart.
    const double specials[] = {0,           -0.0,
                               0.01,        -0.01,
                               0.1 + 0.2,   1.0 / 3,
                               -2.5,        1e15,
                               1e15 + 2,    123456789012.34,
                               -1e-7,       5e-324,
                               1.5e300,     99.995,
                               -1234567.89, 4503599627370496.5,
                               0.125};
    std::vector<SheetRow> rows;
    std::string expected;
    std::mt19937_64 random(11);
    const char* names[] = {"A & B <c>", "\"AÇÃO\"", " espaço ", "CAIXA D'AGUA"};
    for (int i = 0; i < 6000; ++i) {
        // The specials take the first 17 rows. After them the rows take turns: amounts up to a
        // million either way, whole numbers below 1000, and long fractions.
        double value = i < int(std::size(specials)) ? specials[i]
                       : i % 3 == 0 ? static_cast<double>(random() % 200000001) / 100 - 1e6
                       : i % 3 == 1 ? static_cast<double>(random() % 1000)
                                    : static_cast<double>(random()) / 1e9;
        // Serial 43466 is 1 January 2019, and the remainder keeps each date within that year.
        const int serial = 43466 + i % 365; // 2019
        // The row's index ends the name, so a row out of its place shows up. The names bring
        // markup, quotes, accents and a leading space that XML readers may drop.
        const std::string name = names[i % 4] + std::to_string(i);
        SheetRow row;
        row.cells = {{"", double(i + 1), {}, 0},
                     {"", double(serial), {}, 0},
                     {"", value, {}, 0},
                     {name, {}, {}, 0}};
        rows.push_back(row);
        char line[96];
        // Seventeen significant digits are enough to get any double back to the last bit. The name
        // is added outside the fixed buffer and comes last on the line.
        std::snprintf(line, sizeof line, "%d\t%d\t%.17g\t", i + 1, serial, value);
        expected += line + name + "\n";
    }
    const fs::path file = dir / "linhas.xlsx";
    writeTableXlsx(t, VectorRowsForTest(rows), file.string());
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before Python opens it.
    std::ofstream(dir / "expected.tsv", std::ios::binary) << expected;
    // The sheet's XML took many chunks.
    ASSERT_GT(unzip(file, "xl/worksheets/sheet1.xml").size(), 1u << 20);

    // openpyxl: numbers to the last bit, the date column as dates, texts whole.
    std::ofstream(dir / "read.py") << R"(import datetime, openpyxl, sys
ws = openpyxl.load_workbook(sys.argv[1]).active
got = list(ws.iter_rows(min_row=3, values_only=False))
want = [l.split("\t") for l in open(sys.argv[2], encoding="utf-8").read().split("\n")[:-1]]
bad = 0
for cells, (i, serial, value, name) in zip(got, want):
    day = datetime.datetime(1899, 12, 30) + datetime.timedelta(days=int(serial))
    ok = (cells[0].value == int(i) and cells[1].is_date and cells[1].value == day
          and float(cells[2].value) == float(value) and cells[3].value == name)
    if not ok and bad < 5:
        print("row", i, [c.value for c in cells], "want", i, day, value, repr(name))
    bad += not ok
print(len(got), "rows,", bad, "wrong")
)";
    // The script's zip() stops at the shorter list, so the printed row count is what shows missing
    // rows. Errors join the output, so a Python traceback appears in the failed comparison.
    EXPECT_EQ(lumeto::testing::commandOutput("/usr/bin/python3 '" + (dir / "read.py").string() +
                                             "' '" + file.string() + "' '" +
                                             (dir / "expected.tsv").string() + "' 2>&1"),
              "6000 rows, 0 wrong\n");

    // LibreOffice, in American English: the values as stored, not as shown,
    // and the dates as dates (month first).
    if (std::system("command -v soffice > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice is not installed";
    // A profile folder of its own keeps the run apart from the user's settings and from an office
    // already open. 9 and 34 are the codes of the tab and the quote, which the loop below splits
    // at and strips. If the conversion fails the text lacks its rows, and the count after the loop
    // tells.
    const std::string csv = lumeto::testing::commandOutput(
        "cd '" + dir.string() + "' && soffice -env:UserInstallation=file://" +
        (dir / "profile").string() +
        " --headless --convert-to 'csv:Text - txt - csv (StarCalc):9,34,76,1,,1033,false,false,"
        "false' --outdir out linhas.xlsx > /dev/null 2>&1; cat out/linhas.csv");
    std::istringstream lines(csv), wanted(expected);
    std::string line, want;
    std::getline(lines, line); // the title line
    std::getline(lines, line); // the header row
    EXPECT_EQ(line, "ID\tData\tValor\tNome");
    int read = 0, wrong = 0;
    for (; std::getline(wanted, want) && std::getline(lines, line); ++read) {
        std::istringstream w(want), g(line);
        std::string wi, ws, wv, wn, gi, gd, gv, gn;
        std::getline(w, wi, '\t'), std::getline(w, ws, '\t'), std::getline(w, wv, '\t');
        std::getline(w, wn);
        std::getline(g, gi, '\t'), std::getline(g, gd, '\t'), std::getline(g, gv, '\t');
        std::getline(g, gn);
        // Every field but the plain texts comes quoted.
        for (std::string* f : {&gi, &gd, &gv, &gn})
            if (f->size() > 1 && f->front() == '"')
                *f = std::regex_replace(f->substr(1, f->size() - 2), std::regex("\"\""), "\"");
        const int serial = std::stoi(ws);
        // 25569 is the serial of 1 January 1970, from which civilFromDays counts: 43466 - 25569 =
        // 17897 days gives 01/01/2019.
        const auto day = civilFromDays(serial - 25569);
        char shown[16];
        std::snprintf(shown, sizeof shown, "%02d/%02d/%04d", day.month, day.day, day.year);
        // LibreOffice writes 15 significant digits: each value within its last one.
        const double v = std::strtod(wv.c_str(), nullptr), g15 = std::strtod(gv.c_str(), nullptr);
        // The tiny absolute term leaves room for values near zero, such as 5e-324, where the
        // relative one vanishes.
        const bool ok = gi == wi && gd == shown && gn == wn &&
                        std::fabs(g15 - v) <= std::fabs(v) * 1e-14 + 1e-300;
        if (!ok && ++wrong <= 5)
            ADD_FAILURE() << "LibreOffice read " << line << " for " << want;
    }
    EXPECT_EQ(read, 6000);
    EXPECT_EQ(wrong, 0);
}

// Read without unzip, so that it runs under Wine too: a workbook deflated on
// several threads inflates as one stream, to the size and checksum its
// descriptor gives, every row in its place.
TEST_F(TableSheetTest, AStreamedWorkbookOfManyChunksInflatesWholeToItsChecksum) {
    SheetTable t;
    t.headers = {"N", "Nome"};
    std::vector<SheetRow> rows(20000);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].cells = {{"", double(i) + 0.25, {}, 0}, {"LINHA " + std::to_string(i), {}, {}, 0}};
    const fs::path file = dir / "linhas.xlsx";
    writeTableXlsx(t, VectorRowsForTest(rows), file.string());
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::string zip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Little-endian, as ZIP stores its numbers. The step through uint8_t stops a char above 0x7F
    // from spreading its sign over the upper bits, and at() throws past the end.
    const auto u16 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(zip.at(at))) | std::uint32_t(std::uint8_t(zip.at(at + 1)))
                                                             << 8;
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    // The first entry is the sheet: its local header, its data, its descriptor.
    ASSERT_EQ(u32(0), 0x04034b50u);
    // A local header is 30 fixed bytes, then the name and the extra field, whose lengths stand at
    // 26 and 28.
    const std::size_t data = 30 + u16(26) + u16(28);
    EXPECT_EQ(zip.substr(30, u16(26)), "xl/worksheets/sheet1.xml");
    z_stream z{};
    // Negative window bits mean raw deflate: a ZIP entry has no zlib header or trailer.
    ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
    // The input runs on to the end of the archive; inflate stops by itself at the last block of
    // the stream.
    z.avail_in = static_cast<uInt>(zip.size() - data);
    std::string sheet;
    int r = Z_OK;
    while (r == Z_OK) {
        char out[65536];
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = sizeof out;
        r = inflate(&z, Z_NO_FLUSH);
        sheet.append(out, sizeof out - z.avail_out);
    }
    // The bytes inflate used, and so where the descriptor starts: its signature, then checksum,
    // compressed size and full size, four bytes each.
    const std::size_t compressed = z.total_in;
    // Freed before the assertion, which leaves the test at once when it fails.
    inflateEnd(&z);
    ASSERT_EQ(r, Z_STREAM_END);
    const std::size_t descriptor = data + compressed;
    EXPECT_EQ(u32(descriptor), 0x08074b50u);
    EXPECT_EQ(u32(descriptor + 4),
              crc32(0, reinterpret_cast<const Bytef*>(sheet.data()), uInt(sheet.size())));
    EXPECT_EQ(u32(descriptor + 8), compressed);
    EXPECT_EQ(u32(descriptor + 12), sheet.size());
    EXPECT_GT(sheet.size(), 1u << 20); // many chunks
    std::size_t at = 0, count = 0;
    while ((at = sheet.find("<row ", at)) != std::string::npos)
        ++count, ++at;
    EXPECT_EQ(count, rows.size() + 1);
    // The header is row 1, so the item at index 19999 is row 20001 and holds 19999.25.
    EXPECT_NE(sheet.find(R"(<row r="20001"><c r="A20001" )"), std::string::npos);
    EXPECT_NE(sheet.find(R"(<v>19999.25</v></c><c r="B20001" t="inlineStr"><is><t>LINHA 19999</t>)"
                         R"(</is></c></row></sheetData>)"),
              std::string::npos);
    EXPECT_TRUE(sheet.ends_with("</worksheet>"));
}

// Stopped with chunks still being deflated: the threads end, the old file
// stays as it was and no temporary is left.
TEST_F(TableSheetTest, AStreamedWorkbookStoppedMidwayLeavesTheOldFileAndNoTemporary) {
    SheetTable t;
    t.headers = {"N"};
    std::vector<SheetRow> rows(40000);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].cells = {{"LINHA " + std::to_string(i), double(i) / 3, {}, 0}};
    const fs::path file = dir / "parada.xlsx";
    { std::ofstream(file) << "antes"; }
    // Called with the rows done so far; returning false stops the writing, here with about a
    // quarter of the rows to go.
    const auto stopMidway = [](std::size_t done, std::size_t) { return done < 30000; };
    EXPECT_THROW(writeTableXlsx(t, VectorRowsForTest(rows), file.string(), stopMidway),
                 WriteCancelled);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "antes");
    // Each test has a folder of its own, so the old workbook must be the single entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(TableSheetTest, AnUnwritablePathLeavesNothingAndSaysWhy) {
    // The parent folder does not exist, and the writers must not create it.
    const std::string path = (dir / "nao-existe" / "t.xlsx").string();
    EXPECT_THROW(writeTableXlsx(sample(), path), ReportError);
    EXPECT_THROW(writeTableCsv(sample(), path), ReportError);
    EXPECT_FALSE(fs::exists(dir / "nao-existe"));
}

} // namespace
} // namespace lumeto::reporting
