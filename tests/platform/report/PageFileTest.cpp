/*
 * Checks the saved form of a prepared page and the atomic file writing. Pages go through savePage
 * and loadPage and must come back equal, while damaged text must raise a ReportError naming its
 * line. The atomic writes are made to fail midway or at the start, and the folder is then
 * inspected for the old content and for leftovers.
 */
#include "platform/report/PageFile.h"
#include "platform/report/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace lumeto::reporting;
namespace fs = std::filesystem;

namespace {

// The folder is named after the running test, so a TempDir must be created inside one:
// current_test_info() is null elsewhere. The destructor removes the folder with all it holds, even
// after a failed ASSERT.
struct TempDir {
    fs::path path =
        fs::temp_directory_path() /
        ("lumeto-page-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(path), {}));
    }
};

PreparedPage samplePage() {
    PreparedPage page;
    ReportObject m;
    m.name = "Memo48";
    m.rect = {14.0, 15.4, 86.9, 9.0};
    // Tabs separate the fields of a saved line and newlines end it, so these characters and the
    // backslash must be escaped to survive the round trip.
    m.text = "Tab\there, line\nbreak, back\\slash, acento ç";
    m.font = {"Arial Narrow", 8, true, true};
    m.color = colors::navy;
    m.halign = HAlign::Right;
    m.valign = VAlign::Center;
    m.fill = colors::buttonFace;
    page.objects.push_back(m);
    ReportObject l;
    l.kind = ObjectKind::Line;
    l.name = "Line1";
    l.rect = {13.7, 15.2, 263.1, 0};
    page.objects.push_back(l);
    return page;
}

} // namespace

TEST(PageFile, SavedPageOpensEqual) {
    TempDir dir;
    const auto path = (dir.path / "page.lpp").string();
    const PreparedPage page = samplePage();
    savePage(page, path);
    EXPECT_EQ(loadPage(path), page);
}

TEST(PageFile, RejectsWhatItDidNotWriteNamingTheLine) {
    const std::string good = writePageText(samplePage());
    struct Case {
        std::string text;
        const char* line;
    } cases[] = {
        {"", "linha 1"},
        {"not a page\n", "linha 1"},
        {"lumeto-page\t1\n", "linha 1"}, // no setup
        {good + "memo\tX\t1\t2\n", "linha 5"},
        {good + "line\tL\t1\t2\t3\t0\t#zzzzzz\t1\n", "linha 5"},
    };
    for (const auto& c : cases) {
        try {
            readPageText(c.text);
            ADD_FAILURE() << c.text;
        } catch (const ReportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.line), std::string::npos) << e.what();
        }
    }
}

TEST(AtomicFile, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    TempDir dir;
    const auto path = (dir.path / "Balancete.pdf").string();
    writeTextFileAtomically(path, "old");
    EXPECT_THROW(writeFileAtomically(path,
                                     [](const std::string& tmp) {
                                         // The stream is a temporary, closed at the end of this
                                         // statement. The half file is therefore on disk when the
                                         // exception is thrown, and there is something to clean
                                         // up.
                                         std::ofstream(tmp) << "half";
                                         throw ReportError("falhou");
                                     }),
                 ReportError);
    EXPECT_EQ(readTextFile(path), "old");
    // Just Balancete.pdf: the temporary file is gone.
    EXPECT_EQ(dir.entries(), 1u);

    writeTextFileAtomically(path, "new"); // replaced without asking
    EXPECT_EQ(readTextFile(path), "new");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_read, fs::perms::owner_read);
}

TEST(AtomicFile, UnwritablePlacesGiveAClearError) {
    TempDir dir;
    fs::create_directory(dir.path / "pasta");
    // One path lies in a folder that doesn't exist, the other is itself a folder.
    for (const auto& path :
         {(dir.path / "falta" / "x.pdf").string(), (dir.path / "pasta").string()}) {
        try {
            writeTextFileAtomically(path, "x");
            ADD_FAILURE() << path;
        } catch (const ReportError& e) {
            // The message must name the path asked for, not that of a temporary file.
            EXPECT_NE(std::string(e.what()).find("Não foi possível gravar o arquivo \"" + path),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_EQ(dir.entries(), 1u); // only "pasta"
}
