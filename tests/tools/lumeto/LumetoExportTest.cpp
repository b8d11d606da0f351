// lumeto export run as a child process against the demo service.
#include "platform/json/JsonValue.h"
#include "tests/tools/lumeto/DemoSite.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace lumeto::testing {
namespace {

namespace fs = std::filesystem;

// What a poppler tool prints for the file; pdftotext writes to "-".
std::string poppler(const std::string& tool, const fs::path& file, const char* tail = "") {
    // The quotes keep a path with spaces, such as "Balancete - ARVELA - 15-03-2019.pdf", as one
    // shell argument. The tail follows the closing quote, so it must bring its own leading space.
    const std::string command = tool + " '" + file.string() + "'" + tail;
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        // Appends just the n bytes read, since the last chunk is usually shorter than the buffer;
        // a count of 0 ends the loop.
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        ::pclose(p);
    }
    // Empty when the pipe does not open or the tool prints nothing on standard output, so a
    // missing tool fails the caller's text checks.
    return out;
}

// The folder's entries but the site's own KRV.ini.
std::vector<std::string> written(const fs::path& dir) {
    // Directory order is unspecified and the names are not sorted: compare the result whole only
    // where at most one name is expected.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != "KRV.ini")
            names.push_back(e.path().filename().string());
    return names;
}

TEST(LumetoExport, WritesTheBoardAsOneA4LandscapePdfUnderItsDefaultName) {
    DemoSite site("127.0.0.94", true);
    // The board's JSON for the same date and store supplies the figures the PDF must show, so no
    // amount is written into the test.
    const LumetoRun board = site.run({"board", "--date", "2019-3-15", "--store", "arvela"});
    ASSERT_EQ(board.status, 0) << board.err;
    const auto figures = json::Value::parse(board.out);

    const LumetoRun r =
        site.run({"export", "--date", "2019-3-15", "--store", "arvela", "--format", "pdf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Balancete - ARVELA - 15-03-2019.pdf\n");
    const fs::path pdf = site.dir() / "Balancete - ARVELA - 15-03-2019.pdf";
    ASSERT_TRUE(fs::exists(pdf));

    const std::string info = poppler("pdfinfo", pdf);
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    // A4 on its side: 297 mm by 210 mm at 72 points to the inch is about 842 by 595.
    EXPECT_NE(info.find("Page size:       842 x 595 pts (A4)"), std::string::npos) << info;
    const std::string text = poppler("pdftotext -layout", pdf, " -");
    // Without --compare the period runs from the first of the month to the date: 2019-3-15 gives
    // 01/3/2019 to 15/03/2019.
    for (const char* memo :
         {"BALANCETE EMPRESARIAL", "ARVELA", "Março/2019", "DE 01/3/2019 ATÉ 15/03/2019"})
        EXPECT_NE(text.find(memo), std::string::npos) << memo;
    for (const char* label : {"Label3", "Label21", "Label106", "Label116", "Label85"}) {
        const std::string figure = figures.at(label).at("text").text();
        EXPECT_NE(text.find(figure), std::string::npos) << label << " " << figure;
    }
}

TEST(LumetoExport, EachFormatGoesThroughItsFilterToTheNamedFile) {
    DemoSite site("127.0.0.95", true);
    const struct {
        const char* format;
        const char* file;
        // The leading bytes that tell the format: an xlsx is a ZIP archive, hence "PK", and a JPEG
        // opens with FF D8 FF.
        std::string starts;
    } cases[] = {
        {"xlsx", "b.xlsx", "PK"},
        {"html", "b.html", "<!DOCTYPE html"},
        {"xml", "b.xml", "<?xml"},
        {"jpeg", "b.jpg", "\xFF\xD8\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const LumetoRun r =
            site.run({"export", "--date", "2019-3-15", "--format", c.format, "-o", c.file});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.file) + "\n");
        // Found under the site's folder because a relative -o resolves against the child's working
        // folder. A file shorter than the expected start compares unequal.
        EXPECT_EQ(slurp(site.dir() / c.file).substr(0, c.starts.size()), c.starts);
    }
}

TEST(LumetoExport, FailuresWriteNothing) {
    DemoSite site("127.0.0.96", true);
    DemoSite unreachable("127.0.0.97", false);
    // Must exist before the runs: it is the obstacle for "-o pasta" and the one entry allowed to
    // remain at the end.
    fs::create_directory(site.dir() / "pasta");
    const std::vector<std::string> base{"export", "--date", "2019-3-15", "--format", "pdf"};
    // Extends a copy, so base stays without -o for the unreachable case.
    auto with = [&](std::vector<std::string> more) {
        auto words = base;
        words.insert(words.end(), more.begin(), more.end());
        return words;
    };
    const struct {
        const char* why;
        const DemoSite& site;
        std::vector<std::string> words;
        // 1 when a well-formed command fails, 2 when the command line itself is wrong.
        int status;
        std::string err;
    } cases[] = {
        {"a folder that is not there", site, with({"-o", "falta/b.pdf"}), 1,
         "lumeto: Não foi possível gravar o arquivo \"falta/b.pdf\""},
        {"a folder in the way", site, with({"-o", "pasta"}), 1,
         "lumeto: Não foi possível gravar o arquivo \"pasta\": já existe uma pasta com esse nome"},
        // A board that did not load is not printed as a page of zeros.
        {"the board does not load", unreachable, base, 1,
         "lumeto: Falha ao atualizar os dados: Não foi possível conectar a 127.0.0.97:8002: "
         "conexão recusada"},
        {"an unknown format",
         site,
         {"export", "--date", "2019-3-15", "--format", "doc"},
         2,
         "formato desconhecido: 'doc' (formatos: pdf, xlsx, html, xml, jpeg)"},
        {"no format", site, {"export", "--date", "2019-3-15"}, 2, "falta a opção --format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const LumetoRun r = c.site.run(c.words);
        EXPECT_EQ(r.status, c.status);
        // A successful export prints its file name here, so a failed one must print nothing.
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // Checked after all the cases, so a partial or temporary file left by any of them shows up as
    // an extra name.
    EXPECT_EQ(written(site.dir()), std::vector<std::string>{"pasta"});
    EXPECT_TRUE(fs::is_empty(site.dir() / "pasta"));
    EXPECT_TRUE(written(unreachable.dir()).empty());
}

} // namespace
} // namespace lumeto::testing
