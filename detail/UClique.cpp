/*
 * Shows the rows behind a figure in a grid with sorting, filters, record buttons and a total.
 * GetData has the session load the rows under a TransferPump, and showSession then brings title,
 * grid, total and filter caption in line with the session. Title clicks and keys open the column
 * menus, whose choices go to FilterSteps through FilterField and FilterMode. Grid and table share
 * one current row, kept equal by two handlers that syncing_ stops from calling each other. The
 * grid model only borrows the session's table, so it has to be detached before a session goes.
 */
#include "detail/UClique.h"

#include "detail/CaptionPanel.h"
#include "detail/ColumnMenus.h"
#include "detail/DetailGridModel.h"
#include "detail/DetailOutput.h"
#include "detail/DetailScript.h"
#include "detail/DetailSession.h"
#include "detail/DrillProof.h"
#include "detail/FilterBox.h"
#include "detail/FilterSteps.h"
#include "detail/FilterText.h"
#include "detail/GridPresentation.h"
#include "detail/RecordNavigator.h"
#include "detail/TransferPump.h"
#include "detail/WindowLook.h"
#include "platform/memtable/MemTable.h"
#include "platform/ui/ErrorGuard.h"
#include "velmora/Velmora.Connection.h"
#include "velmora/Velmora.DB.h"
#include "velmora/Velmora.Errors.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace lumeto::detail {

using resources::DetailKind;

namespace {

// Passes the length along, so the view needs no terminating zero.
QString fromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Shows the wait cursor for the length of a scope, so an exception ends it as well. The widget
// goes back to its inherited cursor, not to one it may have had of its own.
class CursorReset {
public:
    explicit CursorReset(QWidget* w) : w_(w) { w_->setCursor(Qt::WaitCursor); }
    ~CursorReset() { w_->unsetCursor(); }
    CursorReset(const CursorReset&) = delete;
    CursorReset& operator=(const CursorReset&) = delete;

private:
    QWidget* w_;
};

} // namespace

TfrmLocalizarPedido::TfrmLocalizarPedido(QWidget* parent)
    : QDialog(parent), session_(std::make_unique<DetailSession>()) {
    // The layout comes first: wireHandlers connects to widgets made there, and to the grid's
    // selection model, which belongs to the model set there.
    buildLayout();
    wireHandlers();
    // Esc must close the window wherever the focus is: every widget of the
    // window is watched (also those added later), not the whole application.
    watchKeys(this);
}

void TfrmLocalizarPedido::watchKeys(QObject* object) {
    // Installing the same filter twice on an object does not make it run twice, so a widget met
    // both here and through ChildAdded is no problem.
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            watchKeys(child);
}

// Members are destroyed before the QDialog base deletes its children, so session_ and its tables
// go while dsTodos_ still exists.
TfrmLocalizarPedido::~TfrmLocalizarPedido() {
    // The model lets go of the table before the tables go.
    dsTodos_->setTable(nullptr);
}

// Builds the window from top to bottom: the grid, a strip with the Esc hint and the buttons, then
// the panel with the filter caption and the totals. The widgets are children of the window or of
// its panels, and Qt deletes them with it.
void TfrmLocalizarPedido::buildLayout() {
    setObjectName(QStringLiteral("frmLocalizarPedido"));
    setWindowTitle(QStringLiteral("Localizar Pedido"));
    applyDetailLook(*this);
    setSizeGripEnabled(false);
    resize(741, 371);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    dsTodos_ = new DetailGridModel(this);
    dsTodos_->setObjectName(QStringLiteral("dsTodos"));

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFrameShape(QFrame::NoFrame);
    // The model has no table yet; showSession or setSession gives it one.
    DBGrid1->setModel(dsTodos_);
    DBGrid1->setItemDelegate(new RowShadeDelegate(DBGrid1));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->setShowGrid(true);
    DBGrid1->setWordWrap(false);
    DBGrid1->setCornerButtonEnabled(false);
    DBGrid1->verticalHeader()->hide();
    // Every row the same height, so a million rows cost the header nothing.
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    auto* header = DBGrid1->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    // Fitted widths may be narrower than the style's minimum.
    header->setMinimumSectionSize(2);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* gridBox = new QVBoxLayout;
    gridBox->setContentsMargins(3, 3, 3, 3);
    gridBox->addWidget(DBGrid1);
    layout->addLayout(gridBox, 1);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Panel3"));
    strip->setFixedHeight(25);
    auto* stripBox = new QHBoxLayout(strip);
    stripBox->setContentsMargins(3, 0, 3, 1);
    lblEsc = escapeHint(strip);
    lblEsc->setObjectName(QStringLiteral("Label1"));
    stripBox->addWidget(lblEsc, 0, Qt::AlignBottom);
    stripBox->addStretch(1);
    output_ = new DetailOutput(*this, strip);
    stripBox->addWidget(output_->exportButton(), 0, Qt::AlignVCenter);
    stripBox->addWidget(output_->printButton(), 0, Qt::AlignVCenter);
    DBNavigator1 = new RecordNavigator(strip);
    stripBox->addWidget(DBNavigator1, 0, Qt::AlignVCenter);
    layout->addWidget(strip);

    Panel2 = new CaptionPanel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(32);
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setFrameShadow(QFrame::Plain);
    // The board's figure the window was opened from, left of the total.
    lblQuadro = new QLabel(Panel2);
    lblQuadro->setObjectName(QStringLiteral("lblQuadro"));
    lblQuadro->setTextFormat(Qt::PlainText);
    // Stays hidden until showBoardFigure has a figure to compare.
    lblQuadro->hide();
    Panel2->addRightLabel(lblQuadro, 15);
    Label2 = new QLabel(Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);
    // Under the period's total: how many rows the grid shows and, with a
    // filter on, their own total.
    lblLinhas = new QLabel(Panel2);
    lblLinhas->setObjectName(QStringLiteral("lblLinhas"));
    lblLinhas->setTextFormat(Qt::PlainText);
    Panel2->addRightPair(Label2, lblLinhas, 5);
    layout->addWidget(Panel2);

    // Given no place in the layout here; ShowFilterBox shows it and raises it above the other
    // widgets when a filter is chosen.
    Panel1 = new FilterBox(this);
    menus_ = new ColumnMenus(this);
}

// Handlers that can fail run under ui::guard or ui::guarded, so that no exception travels through
// Qt's event loop. The plain ones only bring the view in line.
void TfrmLocalizarPedido::wireHandlers() {
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { ui::guard(this, [&] { DBGrid1TitleClick(column); }); });
    // A title click only opens the menu: the arrow stays with the sort in force.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this] {
        // Setting the indicator emits this same signal; without the flag showSortIndicator would
        // be entered again from its own change.
        if (!showingSort_)
            showSortIndicator();
    });
    connect(menus_, &ColumnMenus::sortAscending, this,
            ui::guarded(this, [this] { sortAscending(); }));
    connect(menus_, &ColumnMenus::sortDescending, this,
            ui::guarded(this, [this] { sortDescending(); }));
    connect(menus_, &ColumnMenus::clearFilter, this,
            ui::guarded(this, [this] { LimparFiltro1Click(); }));
    connect(menus_, &ColumnMenus::modeChosen, this,
            [this](int mode) { ui::guard(this, [&] { chooseFilterMode(mode); }); });
    connect(Panel1->okButton(), &QPushButton::clicked, this,
            ui::guarded(this, [this] { Button1Click(); }));
    connect(Panel1->cancelButton(), &QPushButton::clicked, this,
            ui::guarded(this, [this] { Button2Click(); }));

    connect(DBNavigator1, &RecordNavigator::first, this, ui::guarded(this, [this] {
                // The table is looked up at each click, not when connecting, because it changes
                // with the session and may be null.
                if (auto* t = attachedTable())
                    t->first();
            }));
    connect(DBNavigator1, &RecordNavigator::prior, this, ui::guarded(this, [this] {
                if (auto* t = attachedTable())
                    t->prior();
            }));
    connect(DBNavigator1, &RecordNavigator::next, this, ui::guarded(this, [this] {
                if (auto* t = attachedTable())
                    t->next();
            }));
    connect(DBNavigator1, &RecordNavigator::last, this, ui::guarded(this, [this] {
                if (auto* t = attachedTable())
                    t->last();
            }));

    // The grid and the table share one current row.
    connect(dsTodos_, &DetailGridModel::currentRowChanged, this, [this] { syncGridToTable(); });
    // A reset drops the view's current index, so the row is set again from the table, which holds
    // the position.
    connect(dsTodos_, &QAbstractItemModel::modelReset, this, [this] { syncGridToTable(); });
    connect(dsTodos_, &QAbstractItemModel::rowsInserted, this, [this] { syncGridToTable(); });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Skips changes made by syncGridToTable itself, and the invalid index a view
                // reports when its model is emptied.
                if (syncing_ || !current.isValid())
                    return;
                ui::guard(this, [&] {
                    if (auto* t = attachedTable())
                        t->setRecNo(current.row() + 1);
                });
            });
}

// Brings the view in line with the table: first the record buttons, then the selected row. The
// table is the one that decides; without a current row the selection is left as it is.
void TfrmLocalizarPedido::syncGridToTable() {
    auto* t = attachedTable();
    const int recNo = t ? t->recNo() : 0;
    const int count = t ? t->recordCount() : 0;
    DBNavigator1->setPosition(recNo, count);
    if (recNo <= 0)
        return;
    syncing_ = true;
    // Keeps the column the user is in. Without a current index the column is -1, which becomes 0.
    const int column = std::max(0, DBGrid1->currentIndex().column());
    // recNo counts from 1 and model rows from 0, so record 1 selects row 0.
    const QModelIndex index = dsTodos_->index(recNo - 1, column);
    DBGrid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    syncing_ = false;
}

// The table the grid shows now, which may be null and may differ from the session's until
// showSession has run.
memtable::MemTable* TfrmLocalizarPedido::attachedTable() const {
    return dsTodos_->table();
}

memtable::MemTable& TfrmLocalizarPedido::kindTable(const DetailKind& kind) {
    return session_->kindTable(kind);
}

QString TfrmLocalizarPedido::totalText() const {
    return Label2->text();
}

QString TfrmLocalizarPedido::rowsText() const {
    return lblLinhas->text();
}

void TfrmLocalizarPedido::showRows() {
    lblLinhas->setText(QString::fromStdString(session_->rowsText()));
}

// Checks the figure on the board against the loaded session and shows the result beside the total,
// in red when the two differ. It needs a loaded session, so it belongs after GetData or
// setSession.
void TfrmLocalizarPedido::showBoardFigure(const QString& boardText, const QString& wholeName) {
    // Read as the board wrote it.
    const DrillProof proof = drillProof(*session_, boardText.toStdString(),
                                        FormatSettings::current(), wholeName.toStdString());
    lblQuadro->setText(QString::fromStdString(boardFigureCaption(proof)));
    lblQuadro->setStyleSheet(proof.matches ? QString() : QStringLiteral("color: #ff0000;"));
    // Up to two lines: the whole name, if there is one, and the note on the difference. With
    // neither the tip is empty, which also clears an earlier one.
    QStringList tip;
    if (!proof.name.empty())
        tip << QString::fromStdString(wholeFigureTip(proof.name));
    if (!proof.matches)
        tip << fromUtf8(kDrillMismatch);
    lblQuadro->setToolTip(tip.join(QLatin1Char('\n')));
    lblQuadro->show();
}

QString TfrmLocalizarPedido::filterCaption() const {
    return Panel2->caption();
}

std::string TfrmLocalizarPedido::detailRoute(const QString& FModel, const QString& FCD,
                                             const QString& FDate1, const QString& FDate2) {
    return DetailSession::route(FModel.toStdString(), FCD.toStdString(), FDate1.toStdString(),
                                FDate2.toStdString());
}

// Loads the rows for the given model, code and period, blocking until the reply is there. A
// failure leaves as an exception, but only after the window has been brought in line with the
// session.
void TfrmLocalizarPedido::GetData(const QString& FModel, const QString& FCD, const QString& FDate1,
                                  const QString& FDate2, velmora::TVelmoraConnection* FConnection) {
    const CursorReset cursor(this);
    // Lets the caller's wait notice paint before the request blocks; no
    // click or key gets in.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!FConnection || !FConnection->DB())
        throw velmora::Exception("EAccessViolation", "A conexão com o serviço não está ativa.");
    velmora::TDB& db = *FConnection->DB();
    // Esc cancels the request from its start; a large reply keeps the
    // caller's wait text moving.
    TransferPump pump([this](const QString& text) { emit transferProgress(text); });
    // The title and the table follow what came, also when the load fails midway.
    struct Show {
        // Declared after the cursor and the pump, so it is destroyed before them: the window is
        // refreshed while the wait cursor still shows, and on every way out from here on.
        TfrmLocalizarPedido* w;
        ~Show() { w->showSession(); }
    } show{this};
    // A failed load is said, not shown as an empty window: the caller's guard
    // shows the reason and the window is never shown.
    const velmora::TOutcome outcome =
        session_->load(db, FModel.toStdString(), FCD.toStdString(), FDate1.toStdString(),
                       FDate2.toStdString(), &pump);
    // The class name of the failure is kept for the caller's guard; EDetailError stands in only
    // when the outcome names none.
    if (!outcome.Delivered())
        throw velmora::Exception(outcome.ClassName.empty() ? "EDetailError" : outcome.ClassName,
                                 outcome.Reason(db.URLBase), outcome.Details(db.URLBase));
}

void TfrmLocalizarPedido::setSession(std::unique_ptr<DetailSession> session) {
    // Has to come before the assignment, which destroys the old session together with the table
    // the grid was showing.
    dsTodos_->setTable(nullptr);
    session_ = std::move(session);
    showSession();
}

// Brings every visible part in line with session_ and may be called at any time. An empty title
// leaves the window's present one in place.
void TfrmLocalizarPedido::showSession() {
    if (!session_->title().empty())
        setWindowTitle(fromUtf8(session_->title()));
    // Only another table moves the view to the top; with the same table, this step leaves the
    // current row and the scroll position alone.
    if (session_->table() != attachedTable()) {
        // The rows are read from the top: the window opens at the first one.
        if (auto* t = session_->table())
            t->first();
        dsTodos_->setTable(session_->table());
        syncGridToTable();
        DBGrid1->scrollToTop();
    }
    // Runs after the table is attached, since the column of the arrow is looked up in the attached
    // table.
    showSortIndicator();
    Label2->setText(QString::fromStdString(session_->total()));
    showRows();
    Panel2->setCaption(QString::fromStdString(session_->steps().panelCaption()));
}

// Prepares the menu for a column's type and opens it at the mouse. With popup false it is only
// returned, for a caller that places it elsewhere. The result is null without a table, for a
// column out of range, or for a type that has no filter menu.
QMenu* TfrmLocalizarPedido::DBGrid1TitleClick(int column, bool popup) {
    auto* t = attachedTable();
    if (!t || column < 0 || column >= t->fieldCount())
        return nullptr;
    const auto& def = t->fieldDef(column);
    // Remembered for what the menu leads to: the sort and filter handlers take the field from
    // here, not from the menu.
    FilterField = QString::fromStdString(def.name);
    const auto kind = filterMenuFor(def.type);
    if (!kind)
        return nullptr;
    const FilterMenu which = *kind;
    menus_->filterSubmenu(which)->setTitle(QStringLiteral("Filtro de ") + FilterField);
    QMenu* menu = menus_->menu(which);
    if (popup)
        menu->popup(QCursor::pos());
    return menu;
}

// The keyboard's way to the column menu: it acts on the current column and goes through
// DBGrid1TitleClick, so FilterField is set just as by a click.
QMenu* TfrmLocalizarPedido::openColumnMenu(bool filterOnly) {
    const int column = std::max(0, DBGrid1->currentIndex().column());
    QMenu* menu = DBGrid1TitleClick(column, false);
    if (!menu)
        return nullptr;
    if (filterOnly) {
        // The filter items alone, under a heading that names the column.
        QMenu* items =
            menus_->filterSubmenu(*filterMenuFor(attachedTable()->fieldDef(column).type));
        // A new menu for each call, which deletes itself on closing. The filter items are only
        // listed in it; they still belong to the submenu and outlive it.
        menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QString title =
            QStringLiteral("Filtro de ") +
            dsTodos_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        menu->setTitle(title);
        menu->setAccessibleName(title);
        QAction* heading = menu->addAction(title);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        // Disabled so that it cannot be chosen, and so that the loop below passes it over when it
        // looks for the first item.
        heading->setEnabled(false);
        menu->addSeparator();
        menu->addActions(items->actions());
    }
    // Under the column's title, where a click would have opened it.
    const QHeaderView* header = DBGrid1->horizontalHeader();
    // The column position is relative to the header's viewport, scrolling included, and so is
    // mapped to the screen from that viewport.
    const QPoint at(header->sectionViewportPosition(column), header->height());
    menu->popup(header->viewport()->mapToGlobal(at));
    // The first usable item is made active, so that Enter and the arrow keys work at once.
    for (QAction* action : menu->actions())
        if (action->isEnabled() && !action->isSeparator()) {
            menu->setActiveAction(action);
            break;
        }
    return menu;
}

void TfrmLocalizarPedido::sortAscending() {
    if (auto* t = attachedTable())
        FilterSteps::sort(*t, FilterField.toStdString(), false);
    showSortIndicator();
}

void TfrmLocalizarPedido::sortDescending() {
    if (auto* t = attachedTable())
        FilterSteps::sort(*t, FilterField.toStdString(), true);
    showSortIndicator();
}

// Reads the sort back from the table's index, so the arrow shows the order in force whichever way
// it was set. With "Total:D" the suffix is cut off, "Total" is looked up, and its column gets the
// descending arrow.
void TfrmLocalizarPedido::showSortIndicator() {
    QHeaderView* header = DBGrid1->horizontalHeader();
    const memtable::MemTable* t = attachedTable();
    std::string field = t ? t->indexFieldNames() : std::string();
    // More than two characters are required, so a bare ":D" is not taken for a suffix with an
    // empty field name before it.
    const bool descending = field.size() > 2 && (field.ends_with(":D") || field.ends_with(":d"));
    if (descending)
        field.resize(field.size() - 2);
    // No table, no index or a field the table does not know gives -1, and the arrow is hidden.
    const int column = t && !field.empty() ? t->fieldIndex(field) : -1;
    // The former value is put back rather than false, so a call made while the flag is already set
    // does not clear it early.
    const bool was = showingSort_;
    showingSort_ = true;
    header->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    showingSort_ = was;
}

void TfrmLocalizarPedido::LimparFiltro1Click() {
    const RowsShown shown(*this);
    if (auto* t = attachedTable())
        session_->steps().clear(*t);
    // With the steps cleared no filter is left to name, so the caption is emptied directly.
    Panel2->setCaption(QString());
}

void TfrmLocalizarPedido::chooseFilterMode(int mode) {
    const FilterModeInfo& info = detail::filterMode(mode);
    // Modes 0 and 1 prompt with the item's own caption, ellipsis included.
    const QAction* item = menus_->modeAction(mode);
    // From mode 2 on, or when there is no menu item, the prompt uses the operator text of the
    // mode.
    ShowFilterBox(mode, mode <= 1 && item ? item->text() : fromUtf8(info.operatorText));
}

// Opens the filter box for FilterField and the given mode. Nothing is filtered yet; Button1Click
// does that with the values entered.
void TfrmLocalizarPedido::ShowFilterBox(int mode, const QString& operatorText) {
    const FilterModeInfo& info = detail::filterMode(mode);
    // Kept because the Ok handler gets no argument and has to know which mode the box was opened
    // for.
    FilterMode = mode;
    // The date boxes start at the window's own period; today only without one.
    const DateParts now = Clock::now();
    const DateDays today = daysFromCivil(now.year, now.month, now.day);
    // prepare sets the box up for the mode and returns the input that is to have the focus. Each
    // date falls back to today on its own, so a session with only a first day still uses that one.
    QWidget* first =
        Panel1->prepare(info, FilterField + QLatin1Char(' ') + operatorText,
                        session_->firstDay().value_or(today), session_->lastDay().value_or(today));
    Panel1->show();
    Panel1->raise();
    first->setFocus();
    if (auto* t = attachedTable())
        t->first();
}

// Applies the filter in the box, for the Ok button and for Enter alike. The order matters: dates
// are checked before the rows are touched, and the box is hidden last, so it stays open when apply
// throws.
void TfrmLocalizarPedido::Button1Click() {
    auto* t = attachedTable();
    if (!t) {
        // Without a table there is nothing to filter, so the box just closes.
        Panel1->hide();
        return;
    }
    // A date box that spells no date keeps the box open with its hint.
    if (!Panel1->acceptDates(detail::filterMode(FilterMode)))
        return;
    const RowsShown shown(*this);
    session_->steps().apply(*t, FilterMode, FilterField.toStdString(), Panel1->values());
    // Taken from the steps after apply, so that the caption includes the filter just added.
    Panel2->setCaption(QString::fromStdString(session_->steps().panelCaption()));
    Panel1->hide();
}

void TfrmLocalizarPedido::Button2Click() {
    Panel1->hide();
}

void TfrmLocalizarPedido::FitColumns() {
    fitColumns(*DBGrid1);
}

void TfrmLocalizarPedido::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a window without a parent is placed here; one with a parent is left to Qt's own
    // placing.
    if (!parentWidget()) {
        // Centred over the window it was opened from.
        QWidget* main = QApplication::activeWindow();
        // On some platforms the active window may already be this one, which would centre it over
        // itself.
        if (main && main != this)
            move(main->frameGeometry().center() - rect().center());
    }
    // Done at each show, so a reopened window is fitted to the rows it has then.
    ui::guard(this, [this] { FitColumns(); });
}

// Handles the window's keys wherever the focus is: Esc, Ctrl+F, the menu key and Enter in the
// filter box. Returning true ends the event here; everything else goes on to QDialog.
bool TfrmLocalizarPedido::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        // The child may still be under construction, so nothing but its kind and its children is
        // asked. Widgets it gets later announce themselves through the filter set on it now.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watchKeys(child);
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto* w = static_cast<QWidget*>(watched);
    // A dialog or menu opened from here is a window of its own and keeps its own keys, even as a
    // child of this one.
    if (w->window() != this)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        // A window of its own still open (the print preview) goes first: the
        // detail never closes under it.
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isWindow() && child->isVisible() && child->isModal()) {
                // One window for each Esc: the key is used up here, and the detail itself needs
                // another.
                child->close();
                return true;
            }
        close();
        // Used up, so that QDialog does not treat the same key as a reject.
        return true;
    }
    // The title menus from the keyboard: Ctrl+F for the current column's
    // filter, the context-menu key in the grid for its whole menu.
    const bool ctrlF =
        key == Qt::Key_F && (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier);
    if (ctrlF || (key == Qt::Key_Menu && (w == DBGrid1 || DBGrid1->isAncestorOf(w)))) {
        // ctrlF is also the filterOnly argument: Ctrl+F shows the filter items alone, the menu key
        // the whole menu.
        ui::guard(this, [&] { openColumnMenu(ctrlF); });
        return true;
    }
    // Enter in any input of the filter box is "Ok".
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !Panel1->isHidden() &&
        Panel1->isAncestorOf(w) && !qobject_cast<QPushButton*>(w)) {
        // Push buttons are left out by the test above, so Enter on the focused Cancel button is
        // not turned into an Ok.
        ui::guard(this, [this] { Button1Click(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Passes the title as the window shows it, which has a text even when the session's own title is
// empty.
json::Node detailSnapshot(const TfrmLocalizarPedido& window) {
    return detailSnapshot(window.session(), window.windowTitle().toStdString());
}

} // namespace lumeto::detail
