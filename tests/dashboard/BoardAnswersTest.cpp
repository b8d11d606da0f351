// The board keeps answering: long random walks over the real windows (open a
// detail, filter, sort, export, print, Esc, close), each step done with
// mouse and key events through the window system, and each one checked to be
// answered by the window it should open or close.
#include "dashboard/SideControls.h"
#include "dashboard/StoresWindow.h"
#include "dashboard/TLabel.h"
#include "dashboard/UPrincipal.h"
#include "detail/DetailOutput.h"
#include "detail/FilterBox.h"
#include "detail/UClique.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/DateBox.h"
#include "resources/BoardLayout.h"
#include "tests/support/ErrorRecorder.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TempDir.h"
#include "tools/velmora-demo/DemoServer.h"
#include "velmora/Velmora.Connection.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <sstream>

namespace lumeto::dashboard {
namespace {

using Clock = std::chrono::steady_clock;

// A timer calls tick() every 5 ms, and tick() allows one step at a time: it waits for the pending
// step's predicate, then for busy work to end, and only then lets next() choose another. next()
// looks at the topmost popup or modal window and hands over to the routine for it, which names
// what must happen through expect() and queues the input through act(). Input is queued because a
// window it opens runs its own event loop inside the call. Once enough steps are answered, the
// routines only close windows until the board is reached, and run() reports the outcome.
template <class T> T* modal() {
    return qobject_cast<T*>(QApplication::activeModalWidget());
}

// A click through the window system, so a window a modal one blocks does not get it.
void click(QWidget* w, QPoint at = {}) {
    // A QPoint of (0, 0) counts as null, so it means the centre and cannot be used to click the
    // corner.
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
}

// A key through the window system, to the window that has the focus.
void key(QWidget* window, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
    // Sent to the native window and not to a widget, so Qt passes it on to whatever has the focus
    // there. The window must have been shown, or it has no handle yet.
    QTest::keyClick(window->windowHandle(), k, mods);
}

void type(QWidget* window, const QString& text) {
    for (QChar c : text) {
        // Works for digits, '/' and the letters A to Z, which is all the walk types: 'c' becomes
        // Key_A + 2, that is Key_C. Any other character would give a wrong key code.
        const Qt::Key k = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue())
                          : c == QLatin1Char('/')
                              ? Qt::Key_Slash
                              : Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A'));
        QTest::keyClick(window->windowHandle(), k, {}, c.toLatin1());
    }
}

class Walk : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget exists, and the fixture builds its
    // window in SetUp.
    static void SetUpTestSuite() { ::lumeto::testing::ensureApplication(); }

    void SetUp() override {
        demo::ServerOptions o;
        // Port 0 leaves the choice to the system; start() returns the port really taken, which
        // goes into the URL below.
        o.port = 0;
        o.credentials = {"admin", "segredo", "Velmora"};
        o.data.rowsPerReply = 30;
        server = std::make_unique<demo::DemoServer>(o, &log);
        const int port = server->start();
        form = std::make_unique<TFormPrincipal>();
        auto& c = form->Connection();
        c.URL = "http://127.0.0.1:" + std::to_string(port) + std::string(demo::kBasePath);
        // Has to match the password given to the demo server above.
        c.AuthPassword = "segredo";
        c.SetConnected(true);
        form->setDates(QDate(2019, 3, 15), QDate(2019, 3, 14), false);
        form->selectStore("arvela");
        form->resize(1349, 810);
        form->show();
        // Mouse and key events only reach a window that is on screen, so the walk cannot start
        // before this.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->dataUpdate();
        // The layout tells which labels react to a click; just those are candidates for onBoard().
        for (const auto& def : resources::boardLabels())
            if (!def.click.empty())
                links.push_back(form->boardLabel(def.name));
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
        timer.setInterval(5);
    }
    // The timer stops first so that no tick meets a destroyed form, and the form goes before the
    // server it is connected to.
    void TearDown() override {
        timer.stop();
        form.reset();
        server->stop();
    }

    // What answers a step: the predicate that tells it was done, checked
    // until the deadline.
    struct Expect {
        std::string step;
        std::function<bool()> done;
        Clock::time_point deadline;
    };

    void expect(std::string step, std::function<bool()> done) {
        // Copied into the trail before the next line moves the text away.
        trail.push_back(step);
        pending = Expect{std::move(step), std::move(done), Clock::now() + std::chrono::seconds(20)};
    }

    // Runs the action out of the timer's handler: a window it opens runs its
    // own loop, in which the timer goes on firing.
    void act(std::function<void()> action) {
        // Keeps tick() from judging or choosing a step before the queued action has begun.
        acting = true;
        QTimer::singleShot(0, [this, action = std::move(action)] {
            // Cleared before the action runs and not after: the action may return only when the
            // window it opened closes, and until then the ticks must go on to work that window.
            acting = false;
            action();
        });
    }

    void tick() {
        // After a failure nothing more is done, which leaves the trail ending at the step that
        // failed.
        if (failed || acting)
            return;
        if (pending) {
            // An answered step only clears the way; the next one is chosen on a later tick, after
            // busy() has been asked.
            if (pending->done()) {
                pending.reset();
                ++answered;
            } else if (Clock::now() > pending->deadline) {
                failed = true;
                return;
            }
            return;
        }
        // Asked only when no step is pending, so the 20 seconds of a step and those of being busy
        // are counted apart.
        if (busy()) {
            // Busy for good is as deaf as a step never answered.
            if (!busySince)
                busySince = Clock::now();
            else if (Clock::now() - *busySince > std::chrono::seconds(20)) {
                trail.push_back("(still busy)");
                failed = true;
            }
            return;
        }
        // Each busy spell is timed on its own; without this, short ones would add up to a false
        // failure.
        busySince.reset();
        // Enough steps alone do not end the walk. With a window still open, next() goes on and
        // closes it.
        if (answered >= steps && atBoard()) {
            finished = true;
            return;
        }
        next();
    }

    // A progress window or the wait text: the step before still works.
    bool busy() const {
        return modal<QProgressDialog>() != nullptr || form->lblAguarde->isVisible();
    }
    bool atBoard() const {
        // Menus are popups and not modal windows, so both have to be asked for.
        return !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
    }

    // Gives 0 to n - 1 and needs n of at least 1; inMenu() and inDetail() check for empty lists
    // before they call it.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    // chance(12) is true for the draws 0 to 11 out of 0 to 99.
    bool chance(int percent) { return pick(100) < percent; }

    void next() {
        const bool finishing = answered >= steps;
        // Popups are looked at first, since a menu can be open above a modal detail window and
        // takes the input then.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            return inMenu(menu, finishing);
        if (auto* box = modal<QMessageBox>()) {
            // Any button may be picked, so overwriting, refusing and cancelling are all walked.
            QAbstractButton* b = box->buttons().at(pick(int(box->buttons().size())));
            // The QPointer turns null when the box is deleted, so closed and destroyed both count
            // as answered.
            expect("message box: " + b->text().toStdString(),
                   [box = QPointer(box)] { return !box || !box->isVisible(); });
            return act([b] { click(b); });
        }
        if (auto* dialog = modal<QFileDialog>())
            return inFileDialog(dialog, finishing);
        if (auto* preview =
                qobject_cast<reporting::ReportPreview*>(QApplication::activeModalWidget())) {
            expect("preview: Esc", [p = QPointer(preview)] { return !p || !p->isVisible(); });
            return act([preview] { key(preview, Qt::Key_Escape); });
        }
        if (auto* stores = qobject_cast<StoresWindow*>(QApplication::activeModalWidget())) {
            expect("stores: Esc", [s = QPointer(stores)] { return !s || !s->isVisible(); });
            return act([stores] { key(stores, Qt::Key_Escape); });
        }
        if (auto* detail = modal<detail::TfrmLocalizarPedido>())
            return inDetail(detail, finishing);
        if (QWidget* other = QApplication::activeModalWidget()) {
            // Fails at once with the class name; waiting for a deadline would only say that some
            // step went unanswered.
            ADD_FAILURE() << "a window the walk does not know: "
                          << other->metaObject()->className();
            failed = true;
            return;
        }
        onBoard();
    }

    void onBoard() {
        // Out of ten draws six open a figure's detail, two print, one opens the stores window and
        // one types a date.
        const int r = pick(10);
        if (r < 6) {
            TLabel* l = links[std::size_t(pick(int(links.size())))];
            expect("board: " + l->objectName().toStdString(),
                   [] { return modal<detail::TfrmLocalizarPedido>() != nullptr; });
            return act([l] { click(l); });
        }
        if (r < 8) {
            expect("board: Imprimir", [] { return modal<reporting::ReportPreview>() != nullptr; });
            return act([this] { click(form->SpeedButton1); });
        }
        if (r < 9) {
            expect("board: Lojas", [] { return modal<StoresWindow>() != nullptr; });
            return act([this] { click(form->SpeedButton3); });
        }
        // A date typed over the whole of Dt1, and Enter: the box takes it.
        const QDate day(2019, 3, 10 + pick(10));
        const QString text = day.toString(QStringLiteral("ddMMyyyy"));
        expect("board: Dt1 " + text.toStdString(),
               [this, day] { return form->Dt1->dateBox()->date() == day; });
        act([this, text] {
            // The click gives the box the focus, Ctrl+A selects the old date so that the typing
            // replaces it, and Enter hands it over.
            ui::DateBox* box = form->Dt1->dateBox();
            click(box);
            key(form.get(), Qt::Key_A, Qt::ControlModifier);
            type(form.get(), text);
            key(form.get(), Qt::Key_Return);
        });
    }

    void inMenu(QMenu* menu, bool finishing) {
        QList<QAction*> actions;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isEnabled() && a->isVisible())
                actions.push_back(a);
        // The draw for Esc also stands in for a menu without a usable entry, from which nothing
        // could be picked.
        if (finishing || actions.isEmpty() || chance(10)) {
            expect("menu: Esc", [m = QPointer(menu)] { return !m || !m->isVisible(); });
            return act([menu] { key(menu, Qt::Key_Escape); });
        }
        QAction* a = actions.at(pick(int(actions.size())));
        const std::string name = "menu: " + a->text().toStdString();
        if (a->menu()) {
            // An entry with a submenu leaves its menu open, so the answer is the submenu showing;
            // it is then the active popup and the next step works inside it.
            expect(name, [sub = QPointer(a->menu())] { return sub && sub->isVisible(); });
        } else {
            // The menu closes; what the item opens is the next step's business.
            expect(name, [m = QPointer(menu)] { return !m || !m->isVisible(); });
        }
        const QPoint at = menu->actionGeometry(a).center();
        act([menu, at] { click(menu, at); });
    }

    void inFileDialog(QFileDialog* dialog, bool finishing) {
        // A message box also counts as an answer, as the dialog may ask something before it
        // closes. The next step then deals with that box.
        auto gone = [d = QPointer(dialog)] {
            return !d || !d->isVisible() || modal<QMessageBox>() != nullptr;
        };
        if (finishing || chance(20)) {
            expect("file dialog: Esc", gone);
            return act([dialog] { key(dialog, Qt::Key_Escape); });
        }
        // One of two names, so that later exports write over earlier ones.
        const bool csv = dialog->nameFilters().join(QString()).contains(QStringLiteral("csv"));
        const QString name = QString::fromStdString(
            (dir.path() / (std::string(chance(50) ? "a" : "b") + (csv ? ".csv" : ".xlsx")))
                .string());
        expect("file dialog: " + name.toStdString(), gone);
        act([dialog, name] {
            // This is the object name of the edit in Qt's own file dialog; a native one would not
            // have it. The text is set directly, as type() cannot write every character of a path.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            edit->setText(name);
            key(dialog, Qt::Key_Return);
        });
    }

    void inDetail(detail::TfrmLocalizarPedido* w, bool finishing) {
        auto gone = [p = QPointer(w)] { return !p || !p->isVisible(); };
        detail::FilterBox* box = w->filterBox();
        // The filter box is no modal window of its own, so next() cannot see it and it is checked
        // here before anything else in the detail.
        if (box->isVisible())
            return inFilterBox(w, box, finishing);
        if (finishing || chance(12)) {
            // Both ways out are walked, the key and the window's own close.
            if (chance(50)) {
                expect("detail: Esc", gone);
                return act([w] { key(w, Qt::Key_Escape); });
            }
            expect("detail: close", gone);
            return act([w] { w->close(); });
        }
        const int r = pick(10);
        QHeaderView* header = w->grid()->horizontalHeader();
        // Half of the draws go to a title. A grid without columns falls through to Exportar, since
        // r < 5 also meets the next test.
        if (r < 5 && header->count() > 0) {
            const int column = pick(header->count());
            // The middle of the column in viewport coordinates, scrolling included: a column at
            // 120 that is 80 wide is clicked at 160.
            const QPoint at(header->sectionViewportPosition(column) +
                                header->sectionSize(column) / 2,
                            header->height() / 2);
            // A date-and-time column opens no menu: the click is answered by nothing else.
            const bool opens = w->DBGrid1TitleClick(column, false) != nullptr;
            expect("detail: title " + std::to_string(column), [opens] {
                return !opens || qobject_cast<QMenu*>(QApplication::activePopupWidget());
            });
            return act([header, at] { click(header->viewport(), at); });
        }
        if (r < 8) {
            QPushButton* b = w->output()->exportButton();
            expect("detail: Exportar",
                   [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); });
            return act([b] { click(b); });
        }
        expect("detail: Imprimir", [] { return modal<reporting::ReportPreview>() != nullptr; });
        act([w] { click(w->output()->printButton()); });
    }

    void inFilterBox(detail::TfrmLocalizarPedido* w, detail::FilterBox* box, bool finishing) {
        auto hidden = [b = QPointer(box)] { return !b || !b->isVisible(); };
        // While finishing, the box is always cancelled, because a refused value would keep it open
        // and the walk could not get back to the board.
        if (finishing || chance(15)) {
            expect("filter box: Cancelar", hidden);
            return act([box] { click(box->cancelButton()); });
        }
        QWidget* focus = QApplication::focusWidget();
        QString text;
        // The widget with the focus tells whether the box wants a date or a plain value.
        if (qobject_cast<ui::DateBox*>(focus)) {
            // A date with slashes, one in digits alone, one that no calendar has and one cut
            // short, so both taking and refusing are reached.
            const QStringList dates = {QStringLiteral("14/03/2019"), QStringLiteral("01032019"),
                                       QStringLiteral("31/02/2019"), QStringLiteral("2030")};
            text = dates.at(pick(int(dates.size())));
        } else {
            const QStringList values = {QStringLiteral("10"), QStringLiteral("CAIXA"),
                                        QStringLiteral("abc"), QString()};
            text = values.at(pick(int(values.size())));
        }
        // Answered: the box closes, or it stays with the refusal said (a
        // hint in a date box, an error for a value the filter refuses).
        const int errorsBefore = int(errors.messages().size());
        expect("filter box: " + text.toStdString() + " Enter",
               [this, hidden, errorsBefore, focus = QPointer(focus)] {
                   auto* date = qobject_cast<ui::DateBox*>(focus.data());
                   return hidden() || int(errors.messages().size()) > errorsBefore ||
                          (date && !date->hint().isEmpty());
               });
        // In a date box the old text is selected first, so what is typed replaces it instead of
        // being added.
        act([w, focus, text] {
            if (auto* date = qobject_cast<ui::DateBox*>(focus))
                key(w, Qt::Key_A, Qt::ControlModifier), (void)date;
            type(w, text);
            key(w, Qt::Key_Return);
        });
    }

    void run(std::uint32_t seed, int count) {
        // The same seed gives the same row of draws, which makes a failing walk repeatable.
        rng.seed(seed);
        steps = count;
        timer.start();
        // Well inside the suite's time limit, so that a slow walk fails with its trail.
        const auto until = Clock::now() + std::chrono::seconds(80);
        // qWait runs the event loop; without it the timer would never fire and no step would be
        // taken.
        while (!finished && !failed && Clock::now() < until)
            QTest::qWait(20);
        timer.stop();
        if (std::getenv("LUMETO_WALK_TRAIL"))
            for (const auto& t : trail)
                std::cerr << t << "\n";
        std::string path;
        // Shows the last 12 steps at most. The size is compared first because it is unsigned and a
        // shorter trail would wrap around.
        for (std::size_t i = trail.size() > 12 ? trail.size() - 12 : 0; i < trail.size(); ++i)
            path += "\n  " + trail[i];
        // An ASSERT leaves only this function, so the caller has to ask HasFatalFailure() before
        // it goes on.
        ASSERT_TRUE(finished) << "seed " << seed << ": step " << trail.size()
                              << " was not answered; the last steps:" << path;
    }

    // Declared before the server, which was given its address, so it is destroyed after it.
    std::ostringstream log;
    std::unique_ptr<demo::DemoServer> server;
    std::unique_ptr<TFormPrincipal> form;
    std::vector<TLabel*> links;
    lumeto::testing::TempDir dir;
    ui::ErrorRecorder errors;
    QTimer timer;
    std::mt19937 rng;
    // Empty when no step is waiting for its answer; tick() chooses a new one only then.
    std::optional<Expect> pending;
    std::optional<Clock::time_point> busySince;
    std::vector<std::string> trail;
    int steps = 0;
    // Counts answered steps only, while the trail also holds the one still waiting.
    int answered = 0;
    bool acting = false;
    bool failed = false;
    bool finished = false;
};

TEST_F(Walk, EveryClickOfALongRandomWalkIsAnswered) {
    // Seeds fixed, so that a failure repeats; LUMETO_WALK_SEED tries another.
    std::vector<std::uint32_t> seeds = {1, 2, 3};
    if (const char* s = std::getenv("LUMETO_WALK_SEED"))
        seeds = {std::uint32_t(std::strtoul(s, nullptr, 10))};
    for (std::uint32_t seed : seeds) {
        SCOPED_TRACE(seed);
        // All seeds walk the same form, so the counters start afresh. pending needs no reset, as a
        // walk finishes only when no step is waiting.
        trail.clear();
        answered = 0;
        finished = false;
        run(seed, 150);
        if (HasFatalFailure())
            return;
        // Back on the board, its figures, Lojas and Imprimir still answer.
        for (QWidget* target :
             {static_cast<QWidget*>(links.front()), static_cast<QWidget*>(form->SpeedButton3),
              static_cast<QWidget*>(form->SpeedButton1)}) {
            bool opened = false;
            // Set up before the click, because a click that opens a modal window returns only when
            // that window closes, and this is what closes it.
            QTimer::singleShot(100, [&opened] {
                if (QWidget* m = QApplication::activeModalWidget()) {
                    opened = true;
                    m->close();
                }
            });
            click(target);
            // Longer than the 100 ms above, so the timer has fired even when the click opened
            // nothing, and opened is still alive when it does.
            QTest::qWait(150);
            EXPECT_TRUE(opened) << target->objectName().toStdString();
        }
    }
}

} // namespace
} // namespace lumeto::dashboard
