// Exports into a folder whose name the ANSI code page (Windows-1252) cannot
// spell: every writer goes through the wide file calls, the names are kept
// exactly, and failures are told in Portuguese with Windows' backslashes.
#include "platform/fs/FilePaths.h"
#include "platform/report/AtomicFile.h"
#include "platform/report/HtmlWriter.h"
#include "platform/report/PageFile.h"
#include "platform/report/TableSheet.h"
#include "platform/report/XlsxWriter.h"
#include "platform/report/XmlSpreadsheetWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

namespace {

namespace stdfs = std::filesystem;
using namespace lumeto::reporting;

std::string utf8(const stdfs::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

stdfs::path fromUtf8(const std::string& s) {
    return stdfs::path(std::u8string(s.begin(), s.end()));
}

// "Relatórios" with a Polish Ł and a Greek Ω: outside Windows-1252. One per
// test, since CTest runs them side by side.
struct AccentedFolder {
    stdfs::path path = stdfs::temp_directory_path() /
                       fromUtf8(std::string("Relatórios Łódź Ω ") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    AccentedFolder() {
        stdfs::remove_all(path);
        stdfs::create_directories(path);
    }
    ~AccentedFolder() { stdfs::remove_all(path); }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : stdfs::directory_iterator(path))
            out.insert(utf8(e.path().filename()));
        return out;
    }
};

PreparedPage samplePage() {
    PreparedPage page;
    ReportObject m;
    m.name = "Memo1";
    m.rect = {10, 10, 80, 8};
    m.text = "Líquido 1.234,56";
    page.objects.push_back(m);
    return page;
}

SheetTable sampleTable() {
    SheetTable t;
    t.headers = {"Data", "Valor"};
    SheetCell date, value;
    date.text = "01/12/2026";
    value.text = "1.234,56";
    value.number = 1234.56;
    SheetRow r;
    r.cells = {date, value};
    t.rows.push_back(r);
    return t;
}

TEST(WidePaths, EveryExportIsWrittenUnderItsNameAndReadsBack) {
    AccentedFolder dir;
    const PreparedPage page = samplePage();
    const SheetTable table = sampleTable();
    struct Case {
        std::string name;
        std::function<void(const std::string&)> write;
        std::string starts; // the format's first bytes
    };
    const std::vector<Case> cases{
        {"Saldos - Líquido 2026-12-01 a 2026-12-25.xlsx",
         [&](const std::string& p) { writeXlsx(page, {}, p); }, "PK"},
        {"Balancete Łódź.html", [&](const std::string& p) { writeHtml(page, {}, "Título", p); },
         "<!DOCTYPE html"},
        {"Balancete Ω.xml", [&](const std::string& p) { writeXmlSpreadsheet(page, {}, p); },
         "<?xml"},
        {"Detalhe ção.xlsx", [&](const std::string& p) { writeTableXlsx(table, p); }, "PK"},
        {"Detalhe ção Ω.csv", [&](const std::string& p) { writeTableCsv(table, p); },
         "\xEF\xBB\xBF"},
        {"Página ú.lpp", [&](const std::string& p) { savePage(page, p); }, ""},
    };
    std::set<std::string> expected;
    for (const Case& c : cases) {
        const std::string path = utf8(dir.path / fromUtf8(c.name));
        ASSERT_NO_THROW(c.write(path)) << c.name;
        // Read back through the C run time's wide open, beside the listing.
        const std::string bytes = readTextFile(path);
        EXPECT_EQ(bytes.substr(0, c.starts.size()), c.starts) << c.name;
        EXPECT_GT(stdfs::file_size(dir.path / fromUtf8(c.name)), 0u) << c.name;
        expected.insert(c.name);
    }
    EXPECT_EQ(loadPage(utf8(dir.path / fromUtf8("Página ú.lpp"))), page);
    // Each under its own name, and no temporary left beside them.
    EXPECT_EQ(dir.names(), expected);

    // Written again over the existing files: the atomic rename replaces them.
    for (const Case& c : cases)
        ASSERT_NO_THROW(c.write(utf8(dir.path / fromUtf8(c.name)))) << c.name;
    EXPECT_EQ(dir.names(), expected);
}

TEST(WidePaths, FailuresNameTheFileWithBackslashesInPortuguese) {
    AccentedFolder dir;
    const std::string missing = utf8(dir.path) + "/falta/liq.csv";
    try {
        writeTableCsv(sampleTable(), missing);
        ADD_FAILURE() << "gravou numa pasta que não existe";
    } catch (const ReportError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Não foi possível gravar o arquivo \"" + lumeto::fs::shown(missing) +
                            "\": a pasta ou o arquivo não existe"),
                  std::string::npos)
            << what;
        EXPECT_EQ(what.find('/'), std::string::npos) << what;
        EXPECT_NE(what.find("\\falta\\liq.csv"), std::string::npos) << what;
    }
    EXPECT_EQ(dir.names(), std::set<std::string>{});
}

} // namespace
