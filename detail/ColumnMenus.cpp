/*
 * Builds three column menus from one constant table, each with two sort actions, a clear action
 * and a submenu of filter modes. The constructor does all the building and connects the actions to
 * this object, so a choice leaves here as a call or signal rather than being carried out. Sorting
 * and clearing go to the same members whichever menu was used, while a filter choice carries its
 * mode number.
 */
#include "detail/ColumnMenus.h"

#include <QAction>
#include <QMenu>

#include <string_view>

namespace lumeto::detail {

namespace {

// Object names are read as Latin-1, captions as UTF-8. A mode list shorter than ten entries needs
// its -2, because omitted entries would be zero and add mode 0; a full list, as in MenuNumero,
// ends with the array.
struct MenuSpec {
    const char* name;
    const char* ascendingItem;
    const char* ascending;
    const char* descendingItem;
    const char* descending;
    const char* clearItem;
    const char* submenuItem;
    // Filter item modes in order; -1 stands for a separator, -2 ends the list.
    int items[10];
};

// Indexed by FilterMenu.
constexpr MenuSpec kMenus[3] = {
    {"MenuNumero",
     "ClassificardoMenorparaoMaior1",
     "Classificar do Menor para o Maior",
     "ClassificardoMaiorparaoMenor1",
     "Classificar do Maior para o Menor",
     "LimparFiltro1",
     "FiltroNumero",
     {0, 1, -1, 2, 3, -1, 4, 5, -1, 6}},
    {"MenuData",
     "MenuItem1",
     "Classificar do Mais Antigo para o Mais Novo",
     "MenuItem2",
     "Classificar do Mais Novo para o Mais Antigo",
     "LimparFiltro2",
     "FiltroData",
     {7, -1, 8, 9, -1, 10, -2, -2, -2, -2}},
    {"MenuString",
     "MenuItem8",
     "Classificar de A a Z",
     "MenuItem12",
     "Classificar de Z a A",
     "MenuItem14",
     "FiltroString",
     {11, 12, -1, 13, 14, -1, 15, 16, -2, -2}},
};

// The length is passed along because a string_view need not end in a null character.
QAction* item(QMenu* menu, std::string_view name, const QString& caption) {
    auto* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    return a;
}

} // namespace

ColumnMenus::ColumnMenus(QWidget* window) : QObject(window) {
    for (int m = 0; m < 3; ++m) {
        const MenuSpec& spec = kMenus[m];
        // The window is the parent and so owns the menu; this object keeps plain pointers.
        auto* menu = new QMenu(window);
        menu->setObjectName(QString::fromLatin1(spec.name));
        connect(item(menu, spec.ascendingItem, QString::fromUtf8(spec.ascending)),
                &QAction::triggered, this, &ColumnMenus::sortAscending);
        connect(item(menu, spec.descendingItem, QString::fromUtf8(spec.descending)),
                &QAction::triggered, this, &ColumnMenus::sortDescending);
        menu->addSeparator();
        connect(item(menu, spec.clearItem, QStringLiteral("Limpar Filtro")), &QAction::triggered,
                this, &ColumnMenus::clearFilter);
        menu->addSeparator();
        auto* sub = menu->addMenu(QStringLiteral("Filtro"));
        sub->setObjectName(QString::fromLatin1(spec.submenuItem));
        // The submenu and the action that opens it are separate objects, so each gets the name.
        sub->menuAction()->setObjectName(QString::fromLatin1(spec.submenuItem));
        for (int mode : spec.items) {
            if (mode == -1) {
                sub->addSeparator();
                continue;
            }
            // Separators were handled above, so a negative value here is the end mark.
            if (mode < 0)
                break;
            const FilterModeInfo& info = filterMode(mode);
            const QString caption =
                QString::fromUtf8(info.caption.data(), static_cast<qsizetype>(info.caption.size()));
            QAction* a = item(sub, info.item, caption);
            // The mode is the index itself, so each number from 0 to 16 may stand in just one
            // menu: 0 to 6, 7 to 10 and 11 to 16.
            modes_[mode] = a;
            connect(a, &QAction::triggered, this, [this, mode] { emit modeChosen(mode); });
        }
        menus_[m] = menu;
        submenus_[m] = sub;
    }
}

QMenu* ColumnMenus::menu(FilterMenu which) const {
    return menus_[static_cast<int>(which)];
}

QMenu* ColumnMenus::filterSubmenu(FilterMenu which) const {
    return submenus_[static_cast<int>(which)];
}

// Gives nullptr for a mode outside 0 to 16, whereas the two menu getters above index without a
// check.
QAction* ColumnMenus::modeAction(int mode) const {
    return mode >= 0 && mode < 17 ? modes_[mode] : nullptr;
}

} // namespace lumeto::detail
