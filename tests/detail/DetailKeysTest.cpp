// The detail window's title menus from the keyboard.
#include "detail/ColumnMenus.h"
#include "detail/FilterBox.h"
#include "tests/detail/DetailFixture.h"

#include <QMenu>
#include <QTableView>
#include <QTest>

namespace lumeto::detail::testing {
namespace {

using DetailKeys = DetailWindowFixture;

TEST_F(DetailKeys, CtrlFOpensTheCurrentColumnsFilterAndTheMenuKeyItsWholeMenu) {
    load("BalFaturamento", turnoverRows());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
    QTableView* grid = window->grid();
    grid->setFocus();
    grid->setCurrentIndex(window->dsTodos()->index(0, 5)); // Nome

    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    auto* filter = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->title(), "Filtro de Nome");
    EXPECT_EQ(window->filterField(), "Nome");
    // The menu itself says which column it filters, and the keys start on its first item.
    ASSERT_GT(filter->actions().size(), 2);
    EXPECT_EQ(filter->actions().first()->text(), "Filtro de Nome");
    EXPECT_FALSE(filter->actions().first()->isEnabled());
    ASSERT_NE(filter->activeAction(), nullptr);
    EXPECT_EQ(filter->activeAction()->text(), "É Igual a...");
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_TRUE(window->filterBox()->isVisible());
    EXPECT_EQ(window->filterMode(), 11);

    grid->setCurrentIndex(window->dsTodos()->index(0, 12)); // Total
    QTest::keyClick(grid, Qt::Key_Menu);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->title(), "Filtro de Total"); // the whole menu, with its sort items
    EXPECT_GT(menu->actions().size(), 1);
    EXPECT_EQ(window->filterField(), "Total");
    menu->close();
}

} // namespace
} // namespace lumeto::detail::testing
