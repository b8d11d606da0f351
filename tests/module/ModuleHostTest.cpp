// A host of the built module: it exports SetLibOpen and ResetLibOpen and
// drives the entry points as the host system does.

#include "tests/module/ModuleHost.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>

namespace {

std::mutex g_callsMutex;
std::vector<std::int32_t> g_opened;
std::vector<std::int32_t> g_reset;
std::atomic<bool> g_throwFromHost{false};

std::vector<std::int32_t> opened() {
    std::lock_guard lock(g_callsMutex);
    return g_opened;
}
std::vector<std::int32_t> reset() {
    std::lock_guard lock(g_callsMutex);
    return g_reset;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void SetLibOpen(std::int32_t token) {
    {
        std::lock_guard lock(g_callsMutex);
        g_opened.push_back(token);
    }
    if (g_throwFromHost)
        throw std::runtime_error("falha no hospedeiro");
}

extern "C" __attribute__((visibility("default"))) void ResetLibOpen(std::int32_t token) {
    {
        std::lock_guard lock(g_callsMutex);
        g_reset.push_back(token);
    }
    if (g_throwFromHost)
        throw std::runtime_error("falha no hospedeiro");
}

namespace lumeto::module::testing {
namespace {

std::u16string take(void (*fn)(char16_t**)) {
    char16_t* text = nullptr;
    fn(&text);
    std::u16string s = text ? text : u"";
    std::free(text);
    return s;
}

TEST(ModuleListing, TextsAndIconsNeedNoOpeningAndLoadingTalksToNoOne) {
    const Module& m = Module::get();
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(take(m.Description), u"Clientes");
    EXPECT_EQ(take(m.Category), u"Cadastros");
    EXPECT_EQ(m.SelectIcon(), 18);
    EXPECT_EQ(m.CategoryIcon(), 0);
    m.Description(nullptr); // no result variable: nothing to write to
    EXPECT_TRUE(opened().empty());
}

// The caller's result variable is reused: each call frees the text it held,
// so thousands of calls leave the heap where it was.
TEST(ModuleListing, ANewResultFreesTheOldOne) {
    const Module& m = Module::get();
    for (auto* fn : {m.Description, m.Category}) {
        char16_t* result = static_cast<char16_t*>(std::malloc(64));
        std::memcpy(result, u"antigo", sizeof(u"antigo"));
        fn(&result);
        const std::size_t before = mallinfo2().uordblks;
        for (int i = 0; i < 10000; ++i)
            fn(&result);
        const std::size_t after = mallinfo2().uordblks;
        EXPECT_LT(after, before + 4096) << "10000 results were not freed";
        EXPECT_NE(result, nullptr);
        std::free(result);
    }
}

TEST(ModuleNewPosition, BeforeAnyOpeningDoesNothing) {
    ensureApplication();
    Module::get().NewPosition();
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    EXPECT_TRUE(opened().empty());
}

struct OpeningCase {
    const char* name;
    const char* host; // of the service, on port 8002
    const char* storeDefault;
    std::int32_t arg4;
    const char16_t* args[4]; // arguments 5 to 8
    const char* selected;    // caption checked in eLojas, "" for none
    const char* stamp;       // the record the board shows
};

const OpeningCase kOpenings[] = {
    {"ConfiguredStore",
     "127.0.0.71",
     "pelvano",
     0,
     {nullptr, nullptr, nullptr, nullptr},
     "Pelvano",
     "Calculado em: 02/03/2019 06:05:09"},
    {"AliasAndArbitraryExtraArguments",
     "127.0.0.72",
     "DORNAVE",
     -123456,
     {u"qualquer", u"", u"coisa", u"çá"},
     "Trevane",
     "Calculado em: 03/03/2019 06:05:09"},
    // No store selected: no record shows, not even the reply's first (the
    // top bar says which store the configuration names).
    {"UnknownStoreSelectsNone",
     "127.0.0.73",
     "loja-nova",
     7,
     {u"a", nullptr, u"b", nullptr},
     "",
     "Calculado em:  "},
};

void PrintTo(const OpeningCase& c, std::ostream* os) {
    *os << c.name;
}

class ModuleOpening : public ::testing::TestWithParam<OpeningCase> {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
};

TEST_P(ModuleOpening, OpensConfiguredInsideTheParentAndTellsTheHostAroundIt) {
    const OpeningCase& c = GetParam();
    SiteFiles site(c.host, c.storeDefault);
    ServiceStub service(c.host, [] { return int(opened().size()); });
    QWidget host;
    host.resize(1000, 700);
    host.show();

    const QDate before = QDate::currentDate();
    Module::get().CallProc(u"Balancete", std::uintptr_t(host.winId()), 77, c.arg4, c.args[0],
                           c.args[1], c.args[2], c.args[3]);
    const QDate after = QDate::currentDate();

    EXPECT_EQ(opened(), std::vector<std::int32_t>{77});
    const auto seen = service.seen();
    ASSERT_FALSE(seen.empty());
    for (const auto& s : seen)
        EXPECT_EQ(s.probe, 1) << s.target << " came before SetLibOpen, or after a second one";

    QPointer<QWidget> form = dashboardIn(host);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Balancete"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->geometry(), host.rect());

    const QDate today = pickerDate(*form, "Dt1");
    EXPECT_TRUE(today == before || today == after) << today.toString().toStdString();
    EXPECT_EQ(pickerDate(*form, "Dt2"), today.addDays(-1));
    EXPECT_EQ(pickerChecked(*form, "Dt2"), std::optional<bool>(false));
    EXPECT_EQ(selectedStore(*form), QString::fromUtf8(c.selected));

    // One load, for today, on the configured host whatever URLBase's scheme and port.
    const std::string todayText = std::to_string(today.year()) + "-" +
                                  std::to_string(today.month()) + "-" + std::to_string(today.day());
    EXPECT_EQ(service.balanceTargets(),
              std::vector<std::string>{"/velmora/v2/dornave/balancete/" + todayText});
    auto* stamp = form->findChild<QLabel*>(QStringLiteral("Label141"));
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->text(), QString::fromUtf8(c.stamp));
    auto* notice = form->findChild<QLabel*>(QStringLiteral("lblFalha"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->toolTip(),
              *c.selected
                  ? QString()
                  : QStringLiteral("Loja '%1' da configuração não reconhecida: escolha uma loja")
                        .arg(QString::fromUtf8(c.storeDefault)));

    // The host's window changed size: the dashboard takes it again.
    host.resize(800, 500);
    Module::get().NewPosition();
    EXPECT_EQ(form->geometry(), host.rect());
    EXPECT_TRUE(form->isVisible());

    EXPECT_TRUE(reset().empty());
    form->close();
    form->close(); // a second close tells the host nothing more
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(reset(), std::vector<std::int32_t>{77});
    EXPECT_TRUE(form.isNull()) << "the dashboard frees itself on close";
    Module::get().NewPosition(); // its window is gone: nothing to do
    EXPECT_EQ(opened().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModuleOpening, ::testing::ValuesIn(kOpenings),
                         [](const auto& info) { return std::string(info.param.name); });

// Accepts the first modal message box that comes up and notes what it said.
struct BoxWatcher {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int seen = 0;

    void arm() {
        QTimer::singleShot(10, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++seen;
                text = box->text();
                icon = box->icon();
                box->button(QMessageBox::Ok)->click();
                return;
            }
            arm();
        });
    }
};

TEST(ModuleOpeningFailure, AnErrorIsShownInAnInformationBoxAndTheDashboardStaysOpen) {
    ensureApplication();
    // A password file others may read is refused before anything is sent.
    SiteFiles site("127.0.0.74", "arvela",
                   std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                       std::filesystem::perms::others_read);
    ServiceStub service("127.0.0.74", [] { return int(opened().size()); });
    QWidget host;
    host.resize(900, 600);
    host.show();

    BoxWatcher box;
    box.arm();
    Module::get().CallProc(u"Balancete", std::uintptr_t(host.winId()), 5, 0, nullptr, nullptr,
                           nullptr, nullptr);

    EXPECT_EQ(box.seen, 1);
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_TRUE(box.text.contains(QStringLiteral("senha"), Qt::CaseInsensitive) ||
                box.text.contains(QStringLiteral("permiss"), Qt::CaseInsensitive))
        << box.text.toStdString();
    EXPECT_EQ(opened(), std::vector<std::int32_t>{5});
    EXPECT_TRUE(service.balanceTargets().empty());

    QPointer<QWidget> form = dashboardIn(host);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Balancete"));
    // No refresh came of it: the board shows no figures, never zeros or the
    // design placeholders, and the print says why it is off.
    for (const char* name : {"Label3", "Label21", "lf1", "sa1"}) {
        auto* label = form->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QString()) << name;
    }
    auto* print = form->findChild<QWidget*>(QStringLiteral("SpeedButton1"));
    ASSERT_NE(print, nullptr);
    EXPECT_FALSE(print->isEnabled());
    EXPECT_TRUE(print->toolTip().startsWith(QStringLiteral("Quadro sem valores.")))
        << print->toolTip().toStdString();
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(reset(), std::vector<std::int32_t>{5});
}

TEST(ModuleHostCallbacks, AFaultInTheHostsFunctionIsSwallowed) {
    ensureApplication();
    SiteFiles site("127.0.0.75", "festamo");
    ServiceStub service("127.0.0.75", [] { return int(opened().size()); });
    QWidget host;
    host.show();
    g_throwFromHost = true;

    BoxWatcher box;
    box.arm();
    Module::get().CallProc(u"Balancete", std::uintptr_t(host.winId()), 9, 0, nullptr, nullptr,
                           nullptr, nullptr);
    QPointer<QWidget> form = dashboardIn(host);
    ASSERT_TRUE(form);
    EXPECT_EQ(box.seen, 0) << box.text.toStdString();
    EXPECT_EQ(opened(), std::vector<std::int32_t>{9});
    EXPECT_EQ(service.balanceTargets().size(), 1u) << "the opening went on";
    EXPECT_EQ(selectedStore(*form), QStringLiteral("Festamo"));
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(reset(), std::vector<std::int32_t>{9});
    EXPECT_TRUE(form.isNull());
    g_throwFromHost = false;
}

// Two openings without a close: NewPosition follows the later one, and each
// dashboard gives back the token it was opened with.
TEST(ModuleHostCallbacks, EachDashboardResetsItsOwnToken) {
    ensureApplication();
    SiteFiles site("127.0.0.76", "arvela");
    ServiceStub service("127.0.0.76", [] { return int(opened().size()); });
    QWidget first;
    QWidget second;
    first.resize(600, 400);
    second.resize(700, 500);
    first.show();
    second.show();
    const Module& m = Module::get();
    m.CallProc(u"Um", std::uintptr_t(first.winId()), 1, 0, nullptr, nullptr, nullptr, nullptr);
    m.CallProc(u"Dois", std::uintptr_t(second.winId()), 2, 0, nullptr, nullptr, nullptr, nullptr);
    QPointer<QWidget> one = dashboardIn(first);
    QPointer<QWidget> two = dashboardIn(second);
    ASSERT_TRUE(one && two);

    first.resize(300, 200);
    second.resize(350, 250);
    m.NewPosition();
    EXPECT_EQ(two->geometry(), second.rect());
    EXPECT_EQ(one->size(), QSize(600, 400)) << "only the last opening is repositioned";

    one->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(reset(), std::vector<std::int32_t>{1});
    two->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(reset(), (std::vector<std::int32_t>{1, 2}));
}

// The host destroys the window the dashboard lives in: with no event loop
// running (the parent deletes it at once), from inside one (it leaves the
// parent and goes when the loop comes round), and while its own opening is
// still filling the board.
TEST(ModuleParentGone, TheDashboardClosesResetsOnceAndLeavesNothing) {
    ensureApplication();
    SiteFiles site("127.0.0.81", "arvela");
    ServiceStub service("127.0.0.81", [] { return int(opened().size()); });
    const Module& m = Module::get();
    // Qt keeps one desktop widget of its own once a screen was asked for.
    auto ownWidgets = [] {
        const auto all = QApplication::allWidgets();
        return std::count_if(all.begin(), all.end(),
                             [](QWidget* w) { return w->windowType() != Qt::Desktop; });
    };
    const auto widgetsBefore = ownWidgets();
    enum When { NoLoop, InLoop, WhileOpening };
    for (const When when : {NoLoop, InLoop, WhileOpening}) {
        SCOPED_TRACE(when == NoLoop ? "no event loop" : when == InLoop ? "in a loop" : "opening");
        const std::int32_t token = 11 + when;
        QPointer<QWidget> parent = new QWidget;
        parent->resize(800, 600);
        parent->show();
        QPointer<QWidget> form;
        auto open = [&] {
            m.CallProc(u"Balancete", std::uintptr_t(parent->winId()), token, 0, nullptr, nullptr,
                       nullptr, nullptr);
            if (parent)
                form = dashboardIn(*parent);
        };
        if (when == NoLoop) {
            open();
            ASSERT_TRUE(form);
            delete parent;
        } else {
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [&] {
                if (when == WhileOpening) // fires inside the opening's own event pass
                    QTimer::singleShot(0, &loop, [&] { delete parent; });
                open();
                if (when == InLoop) {
                    EXPECT_TRUE(form);
                    delete parent;
                }
                QTimer::singleShot(0, &loop, &QEventLoop::quit);
            });
            loop.exec();
        }
        // A dashboard that left its parent goes once the loop comes round.
        for (QElapsedTimer t;
             ownWidgets() != widgetsBefore && (!t.isValid() || t.elapsed() < 5000);) {
            if (!t.isValid())
                t.start();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        EXPECT_FALSE(parent);
        EXPECT_FALSE(form);
        const auto resets = reset();
        EXPECT_EQ(std::count(resets.begin(), resets.end(), token), 1);
        EXPECT_EQ(ownWidgets(), widgetsBefore);
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                    QApplication::topLevelWidgets().front()->windowType() == Qt::Desktop);
        m.NewPosition(); // follows no freed window
    }
    EXPECT_EQ(reset(), (std::vector<std::int32_t>{11, 12, 13}));
}

// The host destroys the window while the dashboard waits in a modal window of
// its own (here the error box of a drill-down the stand-in service cannot
// answer): the dashboard tells the host at once and goes once that returns.
TEST(ModuleParentGone, UnderAModalWindowOfTheDashboard) {
    ensureApplication();
    SiteFiles site("127.0.0.82", "arvela");
    ServiceStub service("127.0.0.82", [] { return int(opened().size()); });
    auto ownWidgets = [] {
        const auto all = QApplication::allWidgets();
        return std::count_if(all.begin(), all.end(),
                             [](QWidget* w) { return w->windowType() != Qt::Desktop; });
    };
    const auto widgetsBefore = ownWidgets();
    QPointer<QWidget> parent = new QWidget;
    parent->resize(800, 600);
    parent->show();
    Module::get().CallProc(u"Balancete", std::uintptr_t(parent->winId()), 21, 0, nullptr, nullptr,
                           nullptr, nullptr);
    QPointer<QWidget> form = dashboardIn(*parent);
    ASSERT_TRUE(form);
    auto* figure = form->findChild<QLabel*>(QStringLiteral("Label3"));
    ASSERT_TRUE(figure);

    int modals = 0;
    std::vector<std::int32_t> resetWhileModal;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        ++modals;
        delete parent;
        resetWhileModal = reset();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->done(QMessageBox::Ok);
        else
            modal->close();
        watch.stop();
    });
    watch.start();
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        const QPointF at(figure->width() / 2.0, figure->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, figure->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, figure->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(figure, &press);
        QCoreApplication::sendEvent(figure, &release);
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
    });
    loop.exec();
    for (QElapsedTimer t; ownWidgets() != widgetsBefore && (!t.isValid() || t.elapsed() < 5000);) {
        if (!t.isValid())
            t.start();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(modals, 1);
    EXPECT_EQ(std::count(resetWhileModal.begin(), resetWhileModal.end(), 21), 1);
    const auto resets = reset();
    EXPECT_EQ(std::count(resets.begin(), resets.end(), 21), 1);
    EXPECT_FALSE(parent);
    EXPECT_FALSE(form);
    EXPECT_EQ(ownWidgets(), widgetsBefore);
}

// A window of the host that is no widget of its Qt is embedded as a foreign
// window. The off-screen platform has none; CTest runs this under Xvfb too.
TEST(ModuleOpening, AForeignParentWindowIsEmbedded) {
    ensureApplication();
    {
        QWindow probe;
        probe.create();
        std::unique_ptr<QWindow> foreign(QWindow::fromWinId(probe.winId()));
        if (!foreign)
            GTEST_SKIP() << "no foreign windows on "
                         << QGuiApplication::platformName().toStdString();
    }
    SiteFiles site("127.0.0.77", "arvela");
    ServiceStub service("127.0.0.77", [] { return int(opened().size()); });
    QWindow parent;
    parent.resize(640, 480);
    parent.create();
    const std::uintptr_t id = parent.winId();
    ASSERT_NE(id, 0u);

    Module::get().CallProc(u"Balancete", id, 3, 0, nullptr, nullptr, nullptr, nullptr);
    QWidget* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QStringLiteral("Balancete"))
            form = w;
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->windowHandle(), nullptr);
    QWindow* embedded = form->windowHandle()->parent();
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(embedded->winId(), parent.winId());
    EXPECT_EQ(form->size(), QSize(640, 480));
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(reset(), std::vector<std::int32_t>{3});
}

} // namespace
} // namespace lumeto::module::testing
