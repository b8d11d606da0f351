#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QMenu;
class QTableView;

namespace velmora {
class TVelmoraConnection;
}
namespace lumeto::json {
class Node;
}
namespace lumeto::memtable {
class MemTable;
}
namespace lumeto::resources {
struct DetailKind;
}

namespace lumeto::detail {

class CaptionPanel;
class ColumnMenus;
class DetailGridModel;
class DetailOutput;
class DetailSession;
class FilterBox;
class RecordNavigator;

// The detail window: the rows behind one figure of the board, one table per
// kind, sorted and filtered through the column titles. Created without an
// owner, filled by GetData, shown modally; it frees itself when closed.
//
//   auto* w = new TfrmLocalizarPedido();
//   w->setWindowTitle(kind);
//   w->resize(width, height);
//   w->GetData(kind, store, date1, date2, &connection); // throws on failure
//   w->exec();
class TfrmLocalizarPedido : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLocalizarPedido(QWidget* parent = nullptr);
    ~TfrmLocalizarPedido() override;

    // Fetches the kind's rows for the store and the period and loads them.
    // The texts go into the route unchanged (the kind lower-cased). Throws
    // the failure (request failed, member missing, a value that does not
    // convert); rows posted before it stay in the kind's table, unattached.
    void GetData(const QString& FModel, const QString& FCD, const QString& FDate1,
                 const QString& FDate2, velmora::TVelmoraConnection* FConnection);

    // The route GetData sends for these inputs.
    static std::string detailRoute(const QString& FModel, const QString& FCD, const QString& FDate1,
                                   const QString& FDate2);

    // --- state, as the grid and the strips show it
    // The table attached to dsTodos; nullptr until a loader attaches one.
    memtable::MemTable* attachedTable() const;
    // The memory table of a kind, attached or not.
    memtable::MemTable& kindTable(const resources::DetailKind& kind);
    // The tables, the total and the filter steps behind the widgets.
    const DetailSession& session() const { return *session_; }
    // Shows a session loaded and filtered elsewhere, in place of the window's own.
    void setSession(std::unique_ptr<DetailSession> session);
    DetailGridModel* dsTodos() const { return dsTodos_; }
    QTableView* grid() const { return DBGrid1; }
    QString totalText() const;     // Label2
    QString rowsText() const;      // the count beside it
    QString filterCaption() const; // Panel2's caption
    // Shows the board's figure the window was opened from ("Quadro: 1.234,56")
    // beside the total, red with a tooltip when the rows' load-time total
    // differs from it by more than a cent. When the rows are those of a larger
    // figure, that figure is given with its name ("Quadro (Entradas): ...").
    void showBoardFigure(const QString& boardText, const QString& wholeName = {});
    QLabel* boardFigureLabel() const { return lblQuadro; }
    const QString& filterField() const { return FilterField; }
    int filterMode() const { return FilterMode; }
    FilterBox* filterBox() const { return Panel1; }
    // The bottom strip's "Exportar" (and what it writes).
    DetailOutput* output() const { return output_; }

    // --- the handlers of the window, callable as the user would trigger them.
    // These throw; the connected slots run them through the error guard.
    // Sets FilterField and opens the column's menu (none for a date-and-time
    // column); returns the menu chosen. popup false only chooses it.
    QMenu* DBGrid1TitleClick(int column, bool popup = true);
    // The current column's menu opened under its title, as the context-menu
    // key does, or (Ctrl+F) its filter items alone under a heading that names
    // the column ("Filtro de Valor"); nullptr when it has none.
    QMenu* openColumnMenu(bool filterOnly);
    void sortAscending();
    void sortDescending();
    void LimparFiltro1Click();
    // A filter item of a column menu: the box for its mode, with its prompt.
    void chooseFilterMode(int mode);
    void ShowFilterBox(int mode, const QString& operatorText);
    void Button1Click();
    void Button2Click();
    void FitColumns();

signals:
    // While a large reply arrives: how much has come, for the caller's wait text.
    void transferProgress(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Watches the keys of the object and of every widget below it.
    void watchKeys(QObject* object);

private:
    void buildLayout();
    void wireHandlers();
    // Title, table, total and caption as the session has them.
    void showSession();
    void showRows();
    // Shows the rows' count when it ends, also when the step throws.
    struct RowsShown {
        explicit RowsShown(TfrmLocalizarPedido& w) : w_(w) {}
        ~RowsShown() { w_.showRows(); }
        RowsShown(const RowsShown&) = delete;
        RowsShown& operator=(const RowsShown&) = delete;
        TfrmLocalizarPedido& w_;
    };
    void syncGridToTable();
    // The ordering in force, as the arrow in its column's title.
    void showSortIndicator();

    QTableView* DBGrid1 = nullptr;
    QLabel* lblEsc = nullptr;
    RecordNavigator* DBNavigator1 = nullptr;
    CaptionPanel* Panel2 = nullptr;
    QLabel* lblQuadro = nullptr;
    QLabel* lblLinhas = nullptr;
    QLabel* Label2 = nullptr;
    FilterBox* Panel1 = nullptr;
    DetailGridModel* dsTodos_ = nullptr;
    ColumnMenus* menus_ = nullptr;
    DetailOutput* output_ = nullptr;

    std::unique_ptr<DetailSession> session_;
    QString FilterField;
    int FilterMode = 0;
    bool syncing_ = false;
    bool showingSort_ = false;
};

// What the window shows, as detailSnapshot of its session under its title.
json::Node detailSnapshot(const TfrmLocalizarPedido& window);

} // namespace lumeto::detail
