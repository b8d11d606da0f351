// The date box as the user types in it: real key and mouse events on the widget.
#include "platform/ui/DateBox.h"
#include "tests/support/QtApplication.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace lumeto::ui {
namespace {

// Each test starts with the box focused and showing 25/12/2026. The members are public because the
// lambdas in the case tables reach them through a DateBoxTest&.
class DateBoxTest : public ::testing::Test {
public:
    // A QWidget needs a QApplication, and window is a member: this runs before the first fixture
    // object is built.
    static void SetUpTestSuite() { ::lumeto::testing::ensureApplication(); }

    void SetUp() override {
        window.resize(300, 80);
        box = new DateBox(&window);
        box->setGeometry(10, 10, 160, 24);
        // A second field, so that the focus has somewhere to come from when the box is reached
        // with Tab.
        other = new QLineEdit(&window);
        other->setGeometry(10, 44, 160, 24);
        window.show();
        // Waits until the window is really on screen, before any focus, key or mouse event is sent
        // to it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        box->setDate(QDate(2026, 12, 25));
        box->setFocus();
    }

    // A click at the start of a part of the text: 0 day, 1 month, 2 year.
    void clickPart(int part) {
        // Offsets into dd/mm/yyyy: the month starts at character 3, the year at 6.
        const int at = part == 0 ? 0 : part == 1 ? 3 : 6;
        // Measures the text before the part in the box's own font ("25/" for the month) and goes a
        // little further, so the click lands on the part's first digit.
        const int x = box->contentsMargins().left() + box->textMargins().left() + 2 +
                      box->fontMetrics().horizontalAdvance(box->text().left(at)) + 2;
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x, box->height() / 2));
    }

    // Parent of both fields, which it deletes with itself; hence the plain pointers.
    QWidget window;
    DateBox* box = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(DateBoxTest, TypedTheBrazilianWayTheBoxSpellsTheDateTyped) {
    struct Case {
        const char* how;
        // Puts the cursor or the selection in place before the keys are typed.
        std::function<void(DateBoxTest&)> start;
        const char* keys;
        const char* text; // what the box shows after the keys
        QDate typed;      // the date it spells; invalid for none
    } cases[] = {
        {"a click on the day, the slashes typed", [](DateBoxTest& t) { t.clickPart(0); },
         "15/03/2019", "15/03/2019", QDate(2019, 3, 15)},
        {"a click on the day, digits only", [](DateBoxTest& t) { t.clickPart(0); }, "15032019",
         "15/03/2019", QDate(2019, 3, 15)},
        {"over the whole text selected",
         [](DateBoxTest& t) { QTest::keyClick(t.box, Qt::Key_A, Qt::ControlModifier); },
         "15/03/2019", "15/03/2019", QDate(2019, 3, 15)},
        {"a lone digit ended by a slash",
         [](DateBoxTest& t) { QTest::keyClick(t.box, Qt::Key_A, Qt::ControlModifier); }, "1/3/2019",
         "01/03/2019", QDate(2019, 3, 1)},
        {"other separators and stray letters",
         [](DateBoxTest& t) { QTest::keyClick(t.box, Qt::Key_A, Qt::ControlModifier); },
         "15-03.x2019", "15/03/2019", QDate(2019, 3, 15)},
        {"a click on the month changes the month", [](DateBoxTest& t) { t.clickPart(1); }, "07",
         "25/07/2026", QDate(2026, 7, 25)},
        {"a click on the year changes the year", [](DateBoxTest& t) { t.clickPart(2); }, "2019",
         "25/12/2019", QDate(2019, 12, 25)},
        {"reached with Tab, the whole date is replaced",
         [](DateBoxTest& t) {
             t.other->setFocus();
             QTest::keyClick(t.other, Qt::Key_Tab);
         },
         "29022020", "29/02/2020", QDate(2020, 2, 29)},
        {"an impossible day stays as typed",
         [](DateBoxTest& t) { QTest::keyClick(t.box, Qt::Key_A, Qt::ControlModifier); },
         "31/02/2019", "31/02/2019", QDate()},
        {"an unfinished year stays blank",
         [](DateBoxTest& t) { QTest::keyClick(t.box, Qt::Key_A, Qt::ControlModifier); }, "1503",
         "15/03/____", QDate()},
    };
    for (const Case& c : cases) {
        // Back to the same date and focus, so that no case builds on the text left by the one
        // before.
        box->setDate(QDate(2026, 12, 25));
        box->setFocus();
        c.start(*this);
        QTest::keyClicks(box, QString::fromLatin1(c.keys));
        EXPECT_EQ(box->text().toStdString(), c.text) << c.how;
        // A box that spells no date gives an empty optional, turned here into the invalid QDate of
        // the table.
        EXPECT_EQ(box->typedDate().value_or(QDate()), c.typed) << c.how;
        EXPECT_EQ(box->date(), QDate(2026, 12, 25)) << c.how << ": nothing taken before accept";
    }
}

TEST_F(DateBoxTest, EditingKeysWorkOnTheParts) {
    // Backspace walks back over the separator; Up and Down step the part at the cursor.
    QTest::keyClick(box, Qt::Key_End);
    // Four Backspaces blank the year; the fifth steps over the slash and takes the 2 of the month.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "25/1_/____");
    // The first 1 completes the month to 11, and the typing goes on into the year, past the slash.
    QTest::keyClicks(box, "12019");
    EXPECT_EQ(box->typedDate(), QDate(2019, 11, 25));
    box->setDate(QDate(2026, 12, 31));
    clickPart(0);
    // Up moves the whole date by a day, so 31/12/2026 carries into the next month and year.
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->text(), "01/01/2027");
    clickPart(1);
    // A month down from January goes back to December of the year before.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->text(), "01/12/2026");
}

TEST_F(DateBoxTest, AcceptTakesARealDateAndRefusesTheRestWithAHint) {
    struct Case {
        const char* keys;
        bool accepted;
        // Empty for the accepted date. Any text contains the empty one, so there it is the
        // isEmpty() check below that counts.
        const char* hint; // a part of the hint
    } cases[] = {
        {"15032019", true, ""},
        {"31022019", false, "31/02/2019 não existe: fevereiro de 2019 tem 28 dias"},
        {"29022019", false, "fevereiro de 2019 tem 28 dias"},
        {"15132019", false, "o mês 13 não existe"},
        {"00032019", false, "00/03/2019 não existe"},
        {"1503", false, "Data incompleta: digite dd/mm/aaaa"},
    };
    for (const Case& c : cases) {
        box->setDate(QDate(2026, 12, 25));
        // Selects all, so that the keys replace the whole date.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::fromLatin1(c.keys));
        const QString typed = box->text();
        EXPECT_EQ(box->accept(), c.accepted) << c.keys;
        EXPECT_EQ(box->text(), typed) << c.keys << ": the text stays";
        // A refused text leaves the last accepted date in force, although the box goes on showing
        // what was typed.
        EXPECT_EQ(box->date(), c.accepted ? QDate(2019, 3, 15) : QDate(2026, 12, 25)) << c.keys;
        EXPECT_TRUE(box->hint().contains(QString::fromUtf8(c.hint))) << box->hint().toStdString();
        EXPECT_EQ(box->hint().isEmpty(), c.accepted) << c.keys;
    }
    // The next key clears the hint.
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_TRUE(box->hint().isEmpty());
}

TEST_F(DateBoxTest, TheEditSaysWhenTheDateIsTypedThrough) {
    std::vector<bool> through;
    QObject::connect(box, &DateBox::edited, [&](bool t) { through.push_back(t); });
    // Selecting is no edit: a signal from it would make the count below nine.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "15/03/2019");
    // Eight digits and two slashes absorbed after the day and the month: only
    // the last digit ends the date.
    ASSERT_EQ(through.size(), 8u);
    EXPECT_EQ(std::count(through.begin(), through.end(), true), 1);
    EXPECT_TRUE(through.back());
}

TEST_F(DateBoxTest, ADayChosenInTheCalendarIsTakenAtOnce) {
    int picked = 0;
    QObject::connect(box, &DateBox::picked, [&] { ++picked; });
    box->showCalendar();
    ASSERT_TRUE(box->calendarWidget()->isVisible());
    EXPECT_EQ(box->calendarWidget()->selectedDate(), QDate(2026, 12, 25));
    // Sends the calendar's own signal, which spares the test from finding the day's cell on
    // screen.
    emit box->calendarWidget()->clicked(QDate(2019, 3, 16));
    // Told once, with the date already taken and no call to accept().
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(box->date(), QDate(2019, 3, 16));
    EXPECT_EQ(box->text(), "16/03/2019");
    EXPECT_FALSE(box->calendarWidget()->isVisible());
}

} // namespace
} // namespace lumeto::ui
