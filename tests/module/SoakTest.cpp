// One long session of a host: the dashboard opened and closed through the
// module's entry points many times, refreshed, drilled into and exported,
// against the demo service in a child process. Memory settles and no file or
// socket stays open.

#include "tests/module/ModuleHost.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <regex>

namespace {

std::mutex g_callsMutex;
int g_opened = 0;
int g_reset = 0;

} // namespace

extern "C" __attribute__((visibility("default"))) void SetLibOpen(std::int32_t) {
    std::lock_guard lock(g_callsMutex);
    ++g_opened;
}

extern "C" __attribute__((visibility("default"))) void ResetLibOpen(std::int32_t) {
    std::lock_guard lock(g_callsMutex);
    ++g_reset;
}

namespace lumeto::module::testing {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The whole soak in the normal build; a fifth of it under the sanitizers,
// whose own bookkeeping is what grows there (the leak checker watches instead).
constexpr int kOpenings = kSanitized ? 40 : 200;
constexpr int kRefreshesPerOpening = 5; // the opening's own load makes a sixth
constexpr int kExportEvery = 2;

// The open descriptors of this process, with what each names. Qt's pool
// threads (image work) come and go with an event descriptor each: they are
// let go first.
std::map<int, std::string> openFiles() {
    QThreadPool::globalInstance()->waitForDone();
    std::map<int, std::string> out;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto target = fs::read_symlink(e.path(), ec);
        out[std::stoi(e.path().filename().string())] = ec ? "?" : target.string();
    }
    // The directory iterator's own descriptor is gone again.
    std::erase_if(out, [](const auto& f) { return f.second.rfind("/proc/", 0) == 0; });
    return out;
}

double residentMegabytes() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void click(QWidget& w) {
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &press);
    QCoreApplication::sendEvent(&w, &release);
}

// Closes the modal windows that come up while it lives, noting what each was.
struct ModalCloser {
    int details = 0;
    int boxes = 0;
    QStringList boxTexts;
    QTimer timer;

    ModalCloser() {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                ++boxes;
                boxTexts << box->text();
                box->done(QMessageBox::Ok);
                return;
            }
            ++details;
            modal->close();
        });
        timer.start();
    }
};

TEST(ModuleSoak, ManyOpeningsRefreshesDetailsAndExportsLeaveMemoryAndFilesAsTheyWere) {
    ensureApplication();
    const lumeto::testing::TempDir temp("soak");
    const fs::path& dir = temp.path();
    const fs::path documents = dir / "Documents";
    fs::create_directories(documents);
    // Quick exports go to the documents folder of this home.
    const lumeto::testing::ScopedEnv home("HOME", dir.string());
    const lumeto::testing::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    const fs::path password = dir / "senha";
    std::ofstream(password) << "0123456789abcdef0123456789abcdef\n";
    fs::permissions(password, fs::perms::owner_read | fs::perms::owner_write);

    // velmora-demo on 127.0.0.83:8002 for the whole test.
    lumeto::testing::ChildProcess service(
        VELMORA_DEMO_EXE, {"--listen", "127.0.0.83:8002", "--password-file", password.string()},
        lumeto::testing::environmentWithout({"VELMORA_PASSWORD="}));
    const std::string banner = service.waitForOutput(std::regex("escutando em"));
    ASSERT_NE(banner.find("escutando em"), std::string::npos) << banner;
    SiteFiles site("127.0.0.83", "arvela");
    const Module& m = Module::get();
    QWidget host;
    host.resize(1300, 850);
    host.show();
    ModalCloser modals;

    const auto filesBefore = openFiles();
    std::map<int, std::string> filesAtTenth;
    double residentAtTenth = 0;
    int refreshes = 0, exports = 0;
    const auto start = std::chrono::steady_clock::now();

    for (int round = 1; round <= kOpenings; ++round) {
        m.CallProc(u"Balancete", std::uintptr_t(host.winId()), round, 0, nullptr, nullptr, nullptr,
                   nullptr);
        QPointer<QWidget> form = dashboardIn(host);
        ASSERT_TRUE(form) << "round " << round;
        ++refreshes;
        auto* refresh = form->findChild<QToolButton*>(QStringLiteral("SpeedButton2"));
        ASSERT_TRUE(refresh);
        for (int i = 0; i < kRefreshesPerOpening; ++i, ++refreshes)
            refresh->click();

        // A figure with the rows behind it opens (modally) and is closed.
        auto* figure = form->findChild<QLabel*>(QStringLiteral("Label3"));
        ASSERT_TRUE(figure);
        click(*figure);

        if (round % kExportEvery == 0) {
            form->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
            QWidget* preview = form->findChild<QWidget*>(QStringLiteral("frxPreviewForm"));
            ASSERT_TRUE(preview) << "round " << round;
            auto* quick = preview->findChild<QToolButton*>(QStringLiteral("pbExportQuick"));
            ASSERT_TRUE(quick && quick->menu());
            const auto formats = quick->menu()->actions();
            formats.at(exports % formats.size())->trigger();
            ++exports;
            preview->close();
        }

        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(form) << "round " << round;
        // Qt's style keeps pixmaps keyed by each new form's palette in the
        // pixmap cache, some 30 KB an opening up to the cache's limit (10 MB):
        // emptied each round, what stays is the module's own.
        QPixmapCache::clear();
        if (round == 10) {
            residentAtTenth = residentMegabytes();
            filesAtTenth = openFiles();
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double residentAtEnd = residentMegabytes();
    const auto filesAtEnd = openFiles();

    EXPECT_EQ(g_opened, kOpenings);
    EXPECT_EQ(g_reset, kOpenings);
    EXPECT_EQ(modals.details, kOpenings);
    EXPECT_EQ(modals.boxes, 0) << modals.boxTexts.join(" | ").toStdString();
    int exported = 0;
    for (const auto& e : fs::directory_iterator(documents))
        exported += e.file_size() > 0 ? 1 : 0;
    EXPECT_EQ(exported, std::min(exports, 5)) << "one file per format, written again each time";

    for (const auto& [fd, what] : filesAtEnd)
        if (!filesBefore.count(fd))
            ADD_FAILURE() << "descriptor " << fd << " (" << what << ") left open";
    if (!kSanitized) {
        EXPECT_LT(residentAtEnd - residentAtTenth, 4.0)
            << "resident memory grew from " << residentAtTenth << " MB at the tenth round to "
            << residentAtEnd << " MB";
    }
    std::printf("[ figures  ] %d openings, %d refreshes, %d detail windows, %d exports in %.1f s; "
                "resident %.1f MB at the tenth round, %.1f MB after the last; descriptors %zu "
                "before, %zu at the tenth round, %zu after the last\n",
                kOpenings, refreshes, modals.details, exports, seconds, residentAtTenth,
                residentAtEnd, filesBefore.size(), filesAtTenth.size(), filesAtEnd.size());
}

} // namespace
} // namespace lumeto::module::testing
