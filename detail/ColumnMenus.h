#pragma once

#include "detail/FilterText.h"

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace lumeto::detail {

// The three popup menus of the column titles (MenuNumero, MenuString,
// MenuData): two sort items, "Limpar Filtro" and the filter submenu whose
// items pick a filter mode. The menus are children of the window.
class ColumnMenus : public QObject {
    Q_OBJECT
public:
    explicit ColumnMenus(QWidget* window);

    QMenu* menu(FilterMenu which) const;
    // The filter submenu, captioned "Filtro de " + column when its menu opens.
    QMenu* filterSubmenu(FilterMenu which) const;
    QAction* modeAction(int mode) const;

signals:
    void sortAscending();
    void sortDescending();
    void clearFilter();
    // A filter item was picked.
    void modeChosen(int mode);

private:
    QMenu* menus_[3] = {};
    QMenu* submenus_[3] = {};
    QAction* modes_[17] = {};
};

} // namespace lumeto::detail
