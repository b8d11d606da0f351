/*
 * Works the filter window as a user would: a title click gives the column's menu, a menu item
 * opens the filter box, and confirming it narrows the rows. The fixture loads six turnover rows
 * beforehand, and the helpers click titles, pick modes and read back the IDs shown. After a step
 * the tests compare the table's filter, the caption, the visible rows and the counts, which have
 * to agree. Further tests cover rejected input, sorting, the navigator, the caption's layout and a
 * column that offers no menu.
 */
#include "tests/detail/DetailFixture.h"

#include "detail/CaptionPanel.h"
#include "detail/ColumnMenus.h"
#include "detail/FilterBox.h"
#include "platform/ui/DateBox.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace lumeto::detail::testing {
namespace {

class FilterWindow : public DetailWindowFixture {
protected:
    void SetUp() override {
        // The base fixture has to run first, because load needs the window and the connection it
        // prepares.
        DetailWindowFixture::SetUp();
        load("BalFaturamento", turnoverRows());
    }

    // The index is looked up by name in the attached table, so these helpers work only after a
    // load that attached one.
    int column(const char* name) { return window->attachedTable()->fieldIndex(name); }

    QMenu* titleClick(const char* name) { return window->DBGrid1TitleClick(column(name), false); }

    // Picks a filter item of the column's menu as the user would.
    void choose(const char* field, int mode) {
        // The click also makes this column the one to be filtered, so the item triggered below
        // acts on it. The item is found by the object name that the mode table gives for the mode.
        QMenu* menu = titleClick(field);
        ASSERT_NE(menu, nullptr);
        menu
            ->findChild<QAction*>(QString::fromUtf8(
                filterMode(mode).item.data(), static_cast<qsizetype>(filterMode(mode).item.size())))
            ->trigger();
    }

    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(name); }

    // Reads the ID column in the order displayed, so a comparison covers both which rows are left
    // and how they are sorted.
    std::vector<std::string> ids() {
        std::vector<std::string> out;
        for (int r = 0; r < window->dsTodos()->rowCount(); ++r)
            out.push_back(cell(r, 0));
        return out;
    }

    // Collects the error messages raised while it exists, so a test can count and read them.
    ui::ErrorRecorder errors;
};

TEST_F(FilterWindow, TwoFiltersAccumulateAndReadAsWords) {
    choose("Total", 2);
    QTest::keyClicks(edit("Edit1"), "100");
    QTest::keyClick(edit("Edit1"), Qt::Key_Return);
    // The first filter leaves rows 2, 3, 4 and 5. This one joins onto it and drops row 4, whose
    // total is 700.
    choose("Total", 4);
    QTest::keyClicks(edit("Edit1"), "500");
    QTest::keyClick(edit("Edit1"), Qt::Key_Return);

    EXPECT_TRUE(errors.messages().isEmpty()) << errors.messages().join("; ").toStdString();
    EXPECT_EQ(window->attachedTable()->filter(), "(Total>100) and (Total<500)");
    EXPECT_EQ(window->filterCaption(), "FILTRO: (TOTAL É MAIOR QUE 100) E (TOTAL É MENOR QUE 500)");
    EXPECT_EQ(ids(), (std::vector<std::string>{"2", "3", "5"}));
    EXPECT_FALSE(window->filterBox()->isVisible());
    EXPECT_EQ(window->totalText(), "Total: 1.410,00") << "the load-time total stays";
}

TEST_F(FilterWindow, TypedTextBecomesCapitalsAndQuotesAreDoubled) {
    choose("Nome", 11);
    QTest::keyClicks(edit("Edit1"), "caixa d'agua");
    // The edit itself turns the letters into capitals. The quote stays single in the box and is
    // doubled just in the expression.
    EXPECT_EQ(edit("Edit1")->text(), "CAIXA D'AGUA");
    window->Button1Click();
    EXPECT_EQ(window->attachedTable()->filter(), "(upper(Nome) = 'CAIXA D''AGUA')");
    EXPECT_EQ(ids(), (std::vector<std::string>{"1"}));
}

TEST_F(FilterWindow, TextFiltersFindTheRowsInAnyLetterCase) {
    // "caixa pequena" is the one row in small letters.
    choose("Nome", 15);
    // The filter compares the column in capitals with a value in capitals, so neither the case
    // typed here nor that of the stored names matters.
    QTest::keyClicks(edit("Edit1"), "Caixa");
    window->Button1Click();
    EXPECT_EQ(ids(), (std::vector<std::string>{"1", "2", "5", "6"}));
    EXPECT_EQ(window->filterCaption(), "FILTRO: (NOME CONTÉM 'CAIXA')");
    // Of the four rows still shown, row 6 is the one whose name begins with "CAIXA P".
    choose("Nome", 13);
    QTest::keyClicks(edit("Edit1"), "caixa p");
    window->Button1Click();
    EXPECT_EQ(ids(), (std::vector<std::string>{"6"}));
    EXPECT_EQ(window->filterCaption(),
              "FILTRO: (NOME CONTÉM 'CAIXA') E (NOME COMEÇA COM 'CAIXA P')");
}

TEST_F(FilterWindow, ContainsWithAnEmptyBoxKeepsEveryRow) {
    choose("Nome", 15);
    window->Button1Click();
    // With nothing typed the pattern is two wildcards around an empty text, which matches every
    // name here; the step still counts as a filter.
    EXPECT_EQ(window->attachedTable()->filter(), "(upper(Nome) like '%%')");
    EXPECT_EQ(window->dsTodos()->rowCount(), 6);
}

TEST_F(FilterWindow, TheBoxShowsTheInputsOfTheMode) {
    // Today is far from the window's period (2019-3-01 to 2019-3-15): the date
    // boxes start at the period.
    Clock::fix(DateParts{2020, 1, 10});
    window->show();
    // Visibility and keyboard focus, both checked below, need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    struct Case {
        const char* field;
        int mode;
        const char* prompt;
        std::vector<const char*> shown;
    } cases[] = {
        {"Total", 0, "Total É Igual a...", {"Edit1"}},
        {"Total", 6, "Total Está entre", {"Edit2", "Edit3"}},
        {"Nome", 11, "Nome É Igual", {"Edit1"}},
        {"Data", 10, "Data Está entre", {"Data1", "Data2"}},
    };
    for (const auto& c : cases) {
        // Leaves a stale text in the box, so that finding it empty later proves that opening the
        // box clears it.
        edit("Edit1")->setText("OLD");
        choose(c.field, c.mode);
        EXPECT_EQ(window->filterBox()->prompt()->text().toStdString(), c.prompt);
        // Counts over all five inputs, so one left showing from the previous mode is noticed as
        // well as one that is missing.
        int visible = 0;
        for (const char* name : {"Edit1", "Edit2", "Edit3", "Data1", "Data2"})
            visible += window->findChild<QWidget*>(name)->isVisible();
        EXPECT_EQ(visible, static_cast<int>(c.shown.size())) << c.prompt;
        for (const char* name : c.shown) {
            QWidget* w = window->findChild<QWidget*>(name);
            EXPECT_TRUE(w->isVisible()) << name;
            // The inputs share one line of the box, whichever of them are shown.
            EXPECT_EQ(w->y(), 72) << name;
            if (auto* d = qobject_cast<ui::DateBox*>(w)) {
                // The first date starts at the beginning of the loaded period and the second at
                // its end, not at the fixed clock's day in 2020.
                EXPECT_EQ(d->date(), std::string_view(name) == "Data2" ? QDate(2019, 3, 15)
                                                                       : QDate(2019, 3, 1))
                    << name;
            } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
                EXPECT_TRUE(e->text().isEmpty()) << name;
            }
        }
        QWidget* first = window->findChild<QWidget*>(c.shown.front());
        // A date box may hand the focus to a widget inside it, so a focused descendant counts too.
        EXPECT_TRUE(first == QApplication::focusWidget() ||
                    first->isAncestorOf(QApplication::focusWidget()))
            << c.prompt;
    }
    // The loop's last case left the box open on Data in mode 10, and that is the filter the button
    // now applies.
    window->findChild<ui::DateBox*>("Data1")->setDate(QDate(2019, 3, 2));
    window->findChild<ui::DateBox*>("Data2")->setDate(QDate(2019, 3, 4));
    window->Button1Click();
    EXPECT_EQ(window->attachedTable()->filter(), "(Data between '02/03/2019' and '04/03/2019')");
    EXPECT_EQ(ids(), (std::vector<std::string>{"2", "3", "4"}));
    // The fixed time is not tied to this fixture, so it is released for the tests that follow.
    Clock::fix(std::nullopt);
}

TEST_F(FilterWindow, MenusFollowTheColumnType) {
    QMenu* numbers = titleClick("Total");
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->objectName(), "MenuNumero");
    EXPECT_EQ(numbers->findChild<QMenu*>("FiltroNumero")->title(), "Filtro de Total");
    EXPECT_EQ(titleClick("Nome")->objectName(), "MenuString");
    EXPECT_EQ(titleClick("Data")->objectName(), "MenuData");
    // ID is an integer column and shares the number menu with the decimal Total.
    EXPECT_EQ(titleClick("ID")->objectName(), "MenuNumero");
    // The column clicked last is the one that a filter or sort command applies to.
    EXPECT_EQ(window->filterField(), "ID");
}

TEST_F(FilterWindow, DescendingSortSurvivesClearingTheFilter) {
    choose("Total", 2);
    edit("Edit1")->setText("100");
    window->Button1Click();
    // In descending order the four rows left are 700, 300, 150 and 120, which are the IDs 4, 3, 2
    // and 5. The sort also puts the table back on its first record.
    titleClick("Total")->findChild<QAction*>("ClassificardoMaiorparaoMenor1")->trigger();
    EXPECT_EQ(window->attachedTable()->indexFieldNames(), "Total:D");
    EXPECT_EQ(window->attachedTable()->recNo(), 1);
    EXPECT_EQ(ids(), (std::vector<std::string>{"4", "3", "2", "5"}));

    // The clear item is taken from the menu of Nome although the filter is on Total: it drops the
    // whole filter, not just the steps of its own column. The sort stays, so rows 6 and 1 join at
    // the end.
    titleClick("Nome")->findChild<QAction*>("MenuItem14")->trigger();
    EXPECT_EQ(window->attachedTable()->filter(), "");
    EXPECT_EQ(window->filterCaption(), "");
    EXPECT_EQ(window->attachedTable()->indexFieldNames(), "Total:D");
    EXPECT_EQ(ids(), (std::vector<std::string>{"4", "3", "2", "5", "6", "1"}));
}

TEST_F(FilterWindow, AnEmptyResultKeepsTheLoadTimeTotal) {
    choose("Nome", 13);
    edit("Edit1")->setText("NADA");
    window->Button1Click();
    EXPECT_EQ(window->dsTodos()->rowCount(), 0);
    // Record numbers start at 1, so 0 means that there is no current record.
    EXPECT_EQ(window->attachedTable()->recNo(), 0);
    EXPECT_EQ(window->totalText(), "Total: 1.410,00");
    // The filtered sum is of the rows shown and falls to zero, while the total beside it still
    // covers the loaded period.
    EXPECT_EQ(window->rowsText().toStdString(), "Filtrado: 0 linhas · 0,00");
}

TEST_F(FilterWindow, TheCountBesideTheTotalFollowsTheRowsShown) {
    EXPECT_EQ(window->rowsText().toStdString(), "6 linhas");
    choose("Total", 2);
    edit("Edit1")->setText("100");
    window->Button1Click();
    // 150 + 300 + 700 + 120; the period's total stays beside it.
    EXPECT_EQ(window->rowsText().toStdString(), "Filtrado: 4 linhas · 1.270,00");
    EXPECT_EQ(window->totalText(), "Total: 1.410,00");
    // Below 200 the rows with 300 and 700 drop out, leaving 150 + 120 = 270. Sorting those two
    // changes neither the count nor the sum.
    choose("Total", 4);
    edit("Edit1")->setText("200");
    window->Button1Click();
    EXPECT_EQ(window->rowsText().toStdString(), "Filtrado: 2 linhas · 270,00");
    window->sortDescending();
    EXPECT_EQ(window->rowsText().toStdString(), "Filtrado: 2 linhas · 270,00");
    window->LimparFiltro1Click();
    EXPECT_EQ(window->rowsText().toStdString(), "6 linhas");
}

TEST_F(FilterWindow, ARejectedFilterLeavesTheOneInForce) {
    choose("Total", 2);
    edit("Edit1")->setText("100");
    window->Button1Click();

    // A letter where a number goes, and a text against a number column.
    choose("Total", 0);
    QTest::keyClicks(edit("Edit1"), "abc");
    QTest::keyClick(edit("Edit1"), Qt::Key_Return);
    // The number menu has no mode 11, so the click merely sets the field and the box is opened
    // directly in that mode.
    titleClick("Total");
    window->ShowFilterBox(11, "É Igual");
    edit("Edit1")->setText("ABC");
    // This is the keypad's Enter, a different key code from the Return used above; both have to
    // confirm the box.
    QTest::keyClick(edit("Edit1"), Qt::Key_Enter);

    ASSERT_EQ(errors.messages().size(), 2);
    // This refusal comes from reading the number, before any expression is written. The second
    // message has the prefix for an expression the table would not take, since a text comparison
    // does not suit a number column.
    EXPECT_EQ(errors.messages()[0], "'ABC' não é um número válido para filtrar Total.");
    EXPECT_TRUE(errors.messages()[1].startsWith("Filtro não aceito: "))
        << errors.messages()[1].toStdString();
    EXPECT_TRUE(errors.messages()[1].contains("Total"));
    EXPECT_EQ(window->attachedTable()->filter(), "(Total>100)");
    // The earlier expression has to be in force again and still switched on, or the grid would
    // show all rows under a caption that says otherwise.
    EXPECT_TRUE(window->attachedTable()->filtered());
    EXPECT_EQ(window->filterCaption(), "FILTRO: (TOTAL É MAIOR QUE 100)");
    EXPECT_EQ(ids(), (std::vector<std::string>{"2", "3", "4", "5"}));

    // The next good filter joins onto the one in force only.
    choose("Total", 4);
    edit("Edit1")->setText("500");
    window->Button1Click();
    EXPECT_EQ(window->attachedTable()->filter(), "(Total>100) and (Total<500)");
}

TEST_F(FilterWindow, ALongCaptionNeverRunsUnderTheTotal) {
    window->resize(1282, 769);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    // Four long steps, accented capitals among them, make the caption grow until it needs more
    // than one line.
    const struct {
        const char* field;
        int mode;
        const char* value;
    } steps[] = {
        {"Total", 3, "10"},
        {"Nome", 16, "bicicleta aro 29 com marchas"},
        {"Fabricante", 16, "conceição peças e acessórios"},
        {"Total", 5, "1.000.000"},
    };
    auto* panel = window->findChild<CaptionPanel*>("Panel2");
    QLabel* caption = panel->captionLabel();
    QLabel* total = window->findChild<QLabel*>("Label2");
    auto fits = [&] {
        // Pending layout and resize events have to run first, otherwise the sizes measured are
        // those from before the step.
        QApplication::processEvents();
        const QRect room = caption->contentsRect();
        // Measures the wrapped text at the label's real width, with a height large enough not to
        // limit it, to learn how much room the text needs.
        const QRect need = caption->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000),
                                                               Qt::TextWordWrap, caption->text());
        // The total and the count beside it, in the panel's coordinates.
        for (const QLabel* right : {total, window->findChild<QLabel*>("lblLinhas")})
            EXPECT_FALSE(caption->geometry().intersects(
                QRect(right->mapTo(panel, QPoint(0, 0)), right->size())));
        EXPECT_LE(need.width(), room.width()) << caption->text().toStdString();
        EXPECT_LE(need.height(), room.height()) << caption->text().toStdString();
    };
    for (const auto& step : steps) {
        choose(step.field, step.mode);
        edit("Edit1")->setText(step.value);
        window->Button1Click();
        fits();
    }
    EXPECT_EQ(caption->text(), window->filterCaption()) << "four filters fit in two lines";
    EXPECT_TRUE(caption->toolTip().isEmpty());

    // Narrower, the caption is cut and the whole of it goes into the tooltip.
    window->resize(520, 371);
    fits();
    // The cut text ends in the single ellipsis character, not in three dots.
    EXPECT_TRUE(caption->text().endsWith(QChar(0x2026))) << caption->text().toStdString();
    EXPECT_EQ(caption->toolTip(), window->filterCaption());
    EXPECT_EQ(total->text(), "Total: 1.410,00");
}

TEST_F(FilterWindow, CancelOnlyHidesTheBox) {
    // A widget counts as visible only while its window is shown, so without this the check below
    // would pass even if the box had never been hidden.
    window->show();
    choose("Total", 2);
    edit("Edit1")->setText("100");
    window->findChild<QPushButton*>("Button2")->click();
    EXPECT_FALSE(window->filterBox()->isVisible());
    EXPECT_EQ(window->attachedTable()->filter(), "");
    EXPECT_EQ(window->dsTodos()->rowCount(), 6);
}

TEST_F(DetailWindowFixture, GridModelAndNavigatorFollowTheTable) {
    // Attached before the load, so the tester also checks the signals the model sends as the table
    // arrives, and then those of every later move, sort and filter. In fatal mode an inconsistency
    // aborts the run.
    QAbstractItemModelTester tester(window->dsTodos(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    load("BalFaturamento", turnoverRows());
    auto* table = window->attachedTable();
    EXPECT_EQ(table->recNo(), 1) << "the window opens at the first row";
    EXPECT_EQ(window->grid()->currentIndex().row(), 0);
    EXPECT_FALSE(window->grid()->horizontalHeader()->isSortIndicatorShown());

    window->findChild<QToolButton*>("nbLast")->click();
    // The table counts records from 1 and the grid counts rows from 0, so record 6 is row 5.
    EXPECT_EQ(table->recNo(), 6);
    EXPECT_EQ(window->grid()->currentIndex().row(), 5);
    window->findChild<QToolButton*>("nbFirst")->click();
    EXPECT_EQ(table->recNo(), 1);
    EXPECT_EQ(window->grid()->currentIndex().row(), 0);
    // There is nothing before the first record, so the button is disabled there.
    EXPECT_FALSE(window->findChild<QToolButton*>("nbPrior")->isEnabled());
    window->findChild<QToolButton*>("nbNext")->click();
    EXPECT_EQ(table->recNo(), 2);
    window->grid()->setCurrentIndex(window->dsTodos()->index(4, 0));
    EXPECT_EQ(table->recNo(), 5) << "a click in the grid moves the table";

    // The sort in force is the arrow in its column's title, whatever title is clicked.
    QHeaderView* header = window->grid()->horizontalHeader();
    // A title click alone selects the column; the arrow appears with the sort that follows.
    window->DBGrid1TitleClick(table->fieldIndex("Total"), false);
    window->sortDescending();
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), table->fieldIndex("Total"));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    window->show();
    // A real click, because Qt's header moves its sort arrow by itself when a section is clicked.
    // The arrow has to stay on Total although the filter field is now Nome. The offset of 4 pixels
    // lands inside the section and not on its border.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      {header->sectionViewportPosition(table->fieldIndex("Nome")) + 4, 4});
    // The click may leave the column's menu open, and an open popup would take the input meant for
    // the window.
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
    EXPECT_EQ(window->filterField(), "Nome");
    EXPECT_EQ(header->sortIndicatorSection(), table->fieldIndex("Total"));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The sort goes to the column clicked last, so the arrow now moves to Nome.
    window->sortAscending();
    EXPECT_EQ(header->sortIndicatorSection(), table->fieldIndex("Nome"));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    table->setFilter("Total > 100");
    // The filter is set on the table itself, past the window's own methods, and the model has to
    // follow all the same. In ascending order of name the first of the four rows is the bicycle.
    table->setFiltered(true);
    EXPECT_EQ(window->dsTodos()->rowCount(), 4);
    EXPECT_EQ(window->dsTodos()->cellText(0, 5), "BIKE ARO 29");
    // Clearing from the window also removes a filter that was not set through its box.
    window->LimparFiltro1Click();
    EXPECT_EQ(window->dsTodos()->rowCount(), 6);
}

TEST(FilterMenus, DateAndTimeColumnOpensNoMenu) {
    // This test has no fixture, and Qt widgets need an application object before the first of them
    // is made.
    ensureApplication();
    lumeto::testing::TestServer server;
    velmora::TVelmoraConnection connection;
    connection.SetDB(std::make_unique<velmora::TDB>(server.url(), "admin", "s", "Velmora"));
    server.reply(lumeto::testing::Reply::json(detailReply("baldespesasgeral", R"([{"id":1,
        "data":"05/03/2019","dataHora":"05/03/2019 14:02:33","valor":10,"descricao":"D",
        "movimento":"M","origem":"O","usuario":"U"}])")));
    // Declared last, so it is destroyed before the connection and the server it was given.
    TfrmLocalizarPedido window;
    window.GetData("BalDespesasGeral", "arvela", "2019-3-01", "2019-3-15", &connection);
    // Column 2 is DataHora, which holds a date with a time, and no menu suits that type. The click
    // still makes it the current field, so a null menu does not mean that the click was ignored.
    EXPECT_EQ(window.DBGrid1TitleClick(2, false), nullptr);
    EXPECT_EQ(window.filterField(), "DataHora");
}

} // namespace
} // namespace lumeto::detail::testing
