/*
 * Builds the board's main form and keeps its controls, its model and its labels in step. The date
 * pickers and the store group hold the user's choice; synced() copies it into BoardData, which
 * loads and computes, and render() then writes the model's texts, tips and colours onto the
 * labels. Clicks on figures pass through openLink to openDetail, which fetches the data before the
 * window is presented. When the model gives a reason for being off, links, print and the stores
 * button are disabled and direct calls throw. The constructor's build order matters, because later
 * steps look up widgets made by earlier ones.
 */
#include "dashboard/UPrincipal.h"

#include "board/BoardPrint.h"
#include "board/LinkOrder.h"
#include "dashboard/BoardPicture.h"
#include "dashboard/BoardView.h"
#include "dashboard/SideControls.h"
#include "dashboard/SystemLocale.h"
#include "dashboard/TLabel.h"
#include "detail/TransferPump.h"
#include "detail/UClique.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/ErrorGuard.h"
#include "platform/ui/QtText.h"
#include "report/ReportFilling.h"
#include "resources/BoardLayout.h"
#include "resources/DrillDown.h"
#include "site/Stores.h"
#include "velmora/Velmora.View.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace lumeto::dashboard {

namespace {

namespace res = lumeto::resources;

using ui::qs;

const QString kWaitRefresh = QStringLiteral("Aguarde... Atualizando Dados...");
const QString kWaitDetail = QStringLiteral("Aguarde...");
const QColor kYellow(255, 255, 0);
constexpr int kTopBarHeight = 25;
constexpr int kSideBarWidth = 150;
constexpr int kMargin = 3;
constexpr int kStampWidth = 206;

QFont arial(int px, bool bold = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QFont boardFont(int px, int style) {
    QFont f(qs(res::kBoardFont));
    f.setPixelSize(px);
    f.setBold(style & res::kBold);
    f.setItalic(style & res::kItalic);
    f.setUnderline(style & res::kUnderline);
    return f;
}

QToolButton* flatButton(QWidget* parent, const char* name, const QString& text, const QFont& font,
                        const QString& hint, QRect rect) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setFont(font);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setGeometry(rect);
    b->setStyleSheet(
        QStringLiteral("QToolButton { color: white; border: none; background: "
                       "transparent; } QToolButton:hover { background: "
                       "rgba(255,255,255,40); border-radius: 2px; } QToolButton:disabled { color: "
                       "rgba(255,255,255,110); }"));
    return b;
}

QLabel* barLabel(QWidget* parent, const char* name, const QString& text, const QColor& color,
                 QPoint at) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(arial(11, true));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    l->move(at);
    l->adjustSize();
    return l;
}

// 95 % rounded to the nearest pixel, a half to the even neighbour, in integers
// so that 1281.55 cannot come out as 1281.5499...
int ninetyFivePercent(int size) {
    const long long scaled = static_cast<long long>(size) * 95;
    long long q = scaled / 100;
    const long long r = scaled % 100;
    // Takes 1349 to 128155, so 1281 with remainder 55, which rounds up to 1282. On an exact half
    // the quotient's parity decides: 10 gives 9 remainder 50 and goes up to 10, while 30 gives 28
    // remainder 50 and stays 28.
    if (r > 50 || (r == 50 && (q % 2) != 0))
        ++q;
    return static_cast<int>(q);
}

} // namespace

// The wait text, which tells that Esc cancels, and the busy cursor for as
// long as it lives: reset however the work ends. The label keeps the plain
// text afterwards.
class WaitNotice {
public:
    // The label is repainted at once because the work that follows may keep the event loop from
    // painting it. The failure notice is hidden first, since both labels occupy the same place on
    // the top bar.
    WaitNotice(TFormPrincipal& form, const QString& text) : form_(&form), text_(text) {
        form.lblFalha->hide();
        form.lblAguarde->setText(detail::TransferPump::waitText(text));
        form.lblAguarde->adjustSize();
        form.lblAguarde->show();
        form.lblAguarde->repaint();
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }
    // Runs on normal exit and on an exception alike. The failure notice comes back here when the
    // model has one, because showNotice keeps it hidden for as long as the wait text is up.
    ~WaitNotice() {
        QApplication::restoreOverrideCursor();
        if (form_) {
            form_->lblAguarde->hide();
            form_->lblAguarde->setText(text_);
            form_->lblAguarde->repaint();
            form_->lblFalha->setVisible(!form_->failureText().isEmpty());
        }
    }
    // A copy would restore the override cursor a second time, while the constructor pushed it
    // once.
    WaitNotice(const WaitNotice&) = delete;
    WaitNotice& operator=(const WaitNotice&) = delete;

private:
    // Turns null if the form is destroyed during the wait; the cursor, which is application-wide,
    // is restored all the same.
    QPointer<TFormPrincipal> form_;
    QString text_;
};

// Tracks the last preview without owning it: the pointer becomes null when the preview is deleted,
// so preview() never returns a dangling one.
struct TFormPrincipal::PreviewRef {
    QPointer<reporting::ReportPreview> preview;
};

TFormPrincipal::TFormPrincipal(QWidget* parent)
    : QWidget(parent), data_(std::make_unique<BoardData>()),
      report_(std::make_unique<report::TrialBalanceReport>()),
      preview_(std::make_unique<PreviewRef>()) {
    // Set before the controls are built, so that whatever they format already follows the user's
    // settings.
    applySystemLocale();
    setObjectName(QStringLiteral("FormPrincipal"));
    setWindowTitle(QStringLiteral("Formulário Padrão"));
    setFont(arial(11));
    setAutoFillBackground(true);
    // A hidden widget gets its resize event only before it is shown, so this does not reach
    // layoutBars while the panels are still null. That is also why the constructor calls
    // layoutBars itself once they exist.
    resize(kDesignWidth, kDesignHeight);

    buildTopBar();
    buildSideBar();
    buildBoard();
    wireHandlers();
    // The default presenter gives the window up to Qt: it deletes itself on close, and exec()
    // blocks until then. The pointer is released first so that the unique_ptr does not delete it
    // as well.
    presenter_ = [](std::unique_ptr<detail::TfrmLocalizarPedido> window) {
        detail::TfrmLocalizarPedido* w = window.release();
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->exec();
    };
    layoutBars();
    // Until the first load ends the board shows no figures and its links,
    // print and stores window are off; never the design placeholders.
    render();
}

// Defined here because PreviewRef is complete only in this source, and destroying its unique_ptr
// needs the complete type.
TFormPrincipal::~TFormPrincipal() = default;

void TFormPrincipal::buildTopBar() {
    Panel4 = new BarBackground(Qt::Horizontal, this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    // With this attribute set, a widget and its children get no mouse events, so it must be off
    // for the buttons on the bar to work.
    Panel4->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    btn = flatButton(Panel4, "btn", QStringLiteral("<<"), arial(13, true),
                     QStringLiteral("Esconde/Mostra barra lateral"), {7, 4, 65, 18});
    SpeedButton1 = flatButton(Panel4, "SpeedButton1", QStringLiteral("Imprimir"), arial(11),
                              QStringLiteral("Imprimir balancete"), {79, 4, 65, 18});
    SpeedButton2 =
        flatButton(Panel4, "SpeedButton2", QStringLiteral("Atualizar"), arial(11),
                   QStringLiteral("Executar cálculo conforme barra lateral"), {151, 4, 65, 18});
    SpeedButton3 = flatButton(Panel4, "SpeedButton3", QStringLiteral("Lojas"), arial(11),
                              QStringLiteral("Todas as lojas lado a lado"), {223, 4, 65, 18});
    lblAguarde = barLabel(Panel4, "lblAguarde", kWaitRefresh, kYellow, {295, 5});
    lblAguarde->hide();
    // Shares the spot of lblAguarde, just right of the last button, which ends at 223 + 65 = 288.
    // At most one of the two should be visible; WaitNotice and showNotice see to that.
    lblFalha = barLabel(Panel4, "lblFalha", QString(), QColor(255, 64, 64), {295, 5});
    lblFalha->hide();

    Label141 = new TLabel(Panel4);
    Label141->setObjectName(QStringLiteral("Label141"));
    Label141->setFont(arial(11, true));
    Label141->setFontColor(Qt::white);
    Label141->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TFormPrincipal::buildSideBar() {
    Panel1 = new BarBackground(Qt::Vertical, this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAttribute(Qt::WA_TransparentForMouseEvents, false);

    auto caption = [this](const char* name, const QString& text, QPoint at) {
        auto* l = new TLabel(Panel1);
        l->setObjectName(QString::fromLatin1(name));
        l->setTag(1);
        l->setFont(arial(11, true));
        l->setFontColor(kYellow);
        l->setCaption(text);
        l->move(at);
        l->adjustSize();
    };
    caption("Label1", QStringLiteral("Data do Cálculo"), {10, 12});
    Dt1 = new TDateTimePicker(false, Panel1);
    Dt1->setObjectName(QStringLiteral("Dt1"));
    Dt1->setGeometry(10, 27, 119, 22);
    caption("Label2", QStringLiteral("Comparativo"), {10, 68});
    Dt2 = new TDateTimePicker(true, Panel1);
    Dt2->setObjectName(QStringLiteral("Dt2"));
    Dt2->setGeometry(10, 83, 119, 22);
    // An unchecked second date means no comparison: comparison() reads this check box and nothing
    // else.
    Dt2->setChecked(false);

    eLojas = new TRadioGroup(Panel1);
    eLojas->setObjectName(QStringLiteral("eLojas"));
    eLojas->setTitle(QStringLiteral("Lojas"));
    eLojas->setGeometry(9, 124, 120, 256);
    eLojas->setAutoFillBackground(true);
    QPalette p = eLojas->palette();
    p.setColor(QPalette::Window, Qt::white);
    eLojas->setPalette(p);
    QStringList items;
    // The items follow the order of site::stores(), because the item index is used directly as the
    // store index in synced() and eLojasClick.
    for (const auto& s : site::stores())
        items << qs(s.caption);
    eLojas->setItems(items);
}

void TFormPrincipal::buildBoard() {
    // The board scales to the window, and with Ctrl + wheel, Ctrl+=, Ctrl+- and Ctrl+0.
    auto* view = new BoardView(this);
    view->addShortcuts(this);
    SC = view;
    SC->setObjectName(QStringLiteral("SC"));
    SC->setFrameShape(QFrame::NoFrame);
    SC->setBackgroundRole(QPalette::Base);
    QPalette sp = SC->palette();
    sp.setColor(QPalette::Base, Qt::white);
    sp.setColor(QPalette::Window, Qt::white);
    SC->setPalette(sp);

    board_ = new QWidget;
    board_->setObjectName(QStringLiteral("SCContent"));
    board_->setAutoFillBackground(true);
    board_->setPalette(sp);
    board_->setFont(boardFont(res::kFigureFontPx, 0));

    // Pictures first, so the labels lie above them.
    for (const char* picture : {"Image2", "Image4", "Image6", "Image3", "Image5", "Image7"})
        new SectionPicture(picture, board_);
    new StockAgePicture(board_);

    for (const res::BoardLabel& def : res::boardLabels()) {
        auto* l = new TLabel(board_);
        l->setObjectName(qs(def.name));
        l->setTag(def.tag);
        l->setFont(boardFont(def.fontPx, def.style));
        l->setFontColor(toQColor(def.colour));
        l->setAlignment((def.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        switch (def.kind) {
        case res::LabelKind::Figure:
        case res::LabelKind::Total:
            // Plain setText is enough while the label has no design rectangle. The bounds are
            // worked out once, in setDesignGeometry below, which reads the font, the alignment and
            // the text, so all three must be set before it.
            l->setText(qs(res::kFigureDesignText));
            break;
        case res::LabelKind::Percentage:
            l->setText(qs(res::kPercentDesignText));
            break;
        case res::LabelKind::ProductLine:
            l->setText(qs(def.caption));
            break;
        case res::LabelKind::Static:
            l->setText(qs(def.fixedText));
            break;
        }
        l->setDesignGeometry({def.rect.left, def.rect.top, def.rect.width, def.rect.height});
        if (!def.click.empty()) {
            l->setLink(true, def.handCursor);
            const std::string label(def.name);
            // The lambda holds its own copy of the name, which is the key for openLink. The guard
            // is there because openLink throws when the board is off or a fetch fails.
            connect(l, &TLabel::clicked, this,
                    ui::guarded(this, [this, label] { openLink(label); }));
        }
        if (!historyActionText(def.name).isEmpty()) {
            // Every figure, link or not, shows itself over time from its menu.
            l->setContextMenuPolicy(Qt::CustomContextMenu);
            const std::string label(def.name);
            connect(l, &QWidget::customContextMenuRequested, this,
                    [this, l, label](const QPoint& at) {
                        // The menu lives only for this call. exec() returns null when it is
                        // dismissed, so the comparison below then fails and nothing opens.
                        QMenu menu(l);
                        QAction* history = menu.addAction(historyActionText(label));
                        // Shows the key beside the menu item; while no menu is open, Ctrl+H is
                        // served by the shortcut made in wireHandlers.
                        history->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
                        if (menu.exec(l->mapToGlobal(at)) == history)
                            ui::guard(this, [&] { openHistory(label); });
                    });
        }
        labels_.emplace(std::string(def.name), l);
    }
    // This label sits on the top bar rather than on the board, but boardLabel and render find
    // labels by name in this map, so it has to be registered too.
    labels_.emplace("Label141", Label141);
    view->setBoard(board_, {res::kBoardWidth, res::kBoardHeight});
}

void TFormPrincipal::wireHandlers() {
    connect(Dt1, &TDateTimePicker::changed, this, ui::guarded(this, [this] { Dt1Change(); }));
    connect(Dt1, &TDateTimePicker::exited, this, ui::guarded(this, [this] { Dt1Exit(); }));
    connect(Dt2, &TDateTimePicker::changed, this, ui::guarded(this, [this] { Dt2Change(); }));
    connect(eLojas, &TRadioGroup::clicked, this, ui::guarded(this, [this] { eLojasClick(); }));
    connect(btn, &QToolButton::clicked, this, ui::guarded(this, [this] { btnClick(); }));
    connect(SpeedButton1, &QToolButton::clicked, this,
            ui::guarded(this, [this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QToolButton::clicked, this,
            ui::guarded(this, [this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &QToolButton::clicked, this,
            ui::guarded(this, [this] { SpeedButton3Click(); }));

    // The board without the mouse: Tab walks the links in reading order, F5
    // refreshes and Ctrl+P prints as the top bar's buttons do.
    QWidget* previous = nullptr;
    for (std::string_view name : linkReadingOrder()) {
        // at() throws for a name that has no label, so a mismatch between the reading order and
        // the board layout stops the form from being built.
        TLabel* l = labels_.at(std::string(name));
        if (previous)
            setTabOrder(previous, l);
        previous = l;
    }
    for (const auto& [keys, button] :
         {std::pair{QKeySequence(Qt::Key_F5), SpeedButton2},
          std::pair{QKeySequence(Qt::CTRL | Qt::Key_P), SpeedButton1}}) {
        auto* shortcut = new QShortcut(keys, this);
        // Limits the keys to focus inside this form, so they do not act from another window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Going through click() keeps the keys in line with the button: a disabled button ignores
        // it, so Ctrl+P does nothing while the board is off.
        connect(shortcut, &QShortcut::activated, button, &QToolButton::click);
    }
    // Ctrl+H: the history of the figure that has the focus.
    auto* history = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    history->setContext(Qt::WidgetWithChildrenShortcut);
    connect(history, &QShortcut::activated, this, ui::guarded(this, [this] {
                // Focus on a picker, a button or nothing gives a null cast, and the key is then
                // without effect.
                if (auto* l = qobject_cast<TLabel*>(focusWidget()))
                    openHistory(l->objectName().toStdString());
            }));
}

void TFormPrincipal::layoutBars() {
    const int w = width();
    const int h = height();
    Panel4->setGeometry(0, 0, w, kTopBarHeight);
    // The stamp's right edge lands 6 pixels from the form's: the left is w - 212 and the width is
    // 206. A longer text grows to the left from there.
    Label141->setDesignGeometry({w - kStampWidth - 6, 5, kStampWidth, 15});
    const int top = kTopBarHeight + kMargin;
    Panel1->setGeometry(kMargin, top, kSideBarWidth, std::max(0, h - top - kMargin));
    // isVisibleTo tells whether the side bar would show with the form, which isVisible cannot do
    // before the form itself is shown. The board starts at 3 + 150 + 3 = 156 with the bar and at 3
    // without it.
    const int left = Panel1->isVisibleTo(this) ? kMargin + kSideBarWidth + kMargin : kMargin;
    // The clamp at zero keeps a very small window from producing negative sizes.
    SC->setGeometry(left, top, std::max(0, w - left - kMargin), std::max(0, h - top - kMargin));
    placeFailure();
}

// The notice takes the room between the buttons and the stamp, elided when longer.
void TFormPrincipal::placeFailure() {
    const int left = lblFalha->x();
    const int room = std::max(0, Label141->x() - 8 - left);
    // Elides from the model's full text and not from the label's current one, so a notice that was
    // cut short grows back when the window is widened.
    lblFalha->setText(lblFalha->fontMetrics().elidedText(failureText(), Qt::ElideRight, room));
    lblFalha->resize(std::min(room, lblFalha->sizeHint().width()), lblFalha->sizeHint().height());
}

void TFormPrincipal::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutBars();
}

std::span<const std::string_view> TFormPrincipal::storeCodes() const {
    return site::storeCodes();
}

TLabel* TFormPrincipal::boardLabel(std::string_view name) const {
    // Returns null for an unknown name, unlike the labels_.at calls elsewhere, which throw.
    const auto it = labels_.find(name);
    return it == labels_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- configuration

std::string TFormPrincipal::getConfig() {
    std::string configured;
    try {
        configured = data_->readConfig();
    } catch (...) {
        // With no usable configuration the board must still show its off state and the notice, so
        // both are refreshed before the error goes on to the caller.
        render();
        showNotice();
        throw;
    }
    // The test may wait minutes for an address that does not answer: Esc ends it.
    WaitNotice wait(*this, kWaitRefresh);
    detail::TransferPump pump;
    data_->connection().SetConnected(true, &pump);
    return configured;
}

bool TFormPrincipal::selectStore(std::string_view code) {
    const int index = site::storeIndex(code);
    // The index is applied even when it is negative, so a code without a store does not leave the
    // earlier choice standing.
    eLojas->setItemIndex(index);
    return index >= 0;
}

void TFormPrincipal::setDates(const QDate& calculation, const QDate& comparison, bool compare) {
    Dt1->setDate(calculation);
    Dt2->setDate(comparison);
    Dt2->setChecked(compare);
}

void TFormPrincipal::setDates(DateDays calculation, DateDays comparison, bool compare) {
    const auto date = [](DateDays days) {
        const DateParts d = civilFromDays(days);
        return QDate(d.year, d.month, d.day);
    };
    setDates(date(calculation), date(comparison), compare);
}

// Brings the model up to date with the controls. Methods whose result depends on the dates or the
// store go through here rather than through data_, because changes made to the controls from code
// may not have reached the model. It can be const because only the object behind data_ changes.
BoardData& TFormPrincipal::synced() const {
    data_->setDates(toDateDays(Dt1->Date()), toDateDays(Dt2->Date()), comparison());
    // Clearing the store choice from code emits no click.
    data_->setStoreIndex(eLojas->ItemIndex());
    return *data_;
}

// ---------------------------------------------------------------- refresh

void TFormPrincipal::dataUpdate() {
    // A date typed and not yet announced goes with this refresh, not after it.
    Dt1->settle();
    Dt2->settle();
    // Declared before the pump, so the pump is destroyed first and the wait text and cursor last
    // until the work is over.
    WaitNotice wait(*this, kWaitRefresh);
    // Esc cancels the refresh from its start, the connection test included,
    // as a failed request; a large balance reply moves the wait text.
    detail::TransferPump pump([this](const QString& text) {
        lblAguarde->setText(text);
        lblAguarde->adjustSize();
    });
    // The cleared board is painted before the figures are read; no click or
    // key gets in between.
    const auto clear = [this] {
        Limpe();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        synced().dataUpdate({&pump, clear});
    } catch (...) {
        // The labels may already have been cleared by the callback, so they are drawn again from
        // the model before the error is passed on.
        render();
        showNotice();
        throw;
    }
    render();
    showNotice();
}

std::string TFormPrincipal::getData(const QDate& fDate, velmora::TVelmoraView& xTable,
                                    http::Observer* observer) {
    BoardData& data = synced();
    // Returns the model's reason text for the outcome of the load instead of the outcome itself.
    return data.reason(data.getData(toDateDays(fDate), xTable, observer));
}

void TFormPrincipal::getFilter(velmora::TVelmoraView& xTable) {
    synced().getFilter(xTable);
}

QString TFormPrincipal::failureText() const {
    return qs(data_->notice());
}

void TFormPrincipal::showNotice() {
    const QString notice = failureText();
    // The tooltip carries the whole notice, since placeFailure may elide the visible text.
    lblFalha->setToolTip(notice);
    placeFailure();
    // While the wait text is up the notice stays hidden, and the destructor of WaitNotice shows it
    // afterwards. This is the normal case in dataUpdate, where the wait still lives when this
    // runs.
    lblFalha->setVisible(!notice.isEmpty() && !lblAguarde->isVisibleTo(Panel4));
}

// ---------------------------------------------------------------- handlers

void TFormPrincipal::eLojasClick() {
    BoardData& data = synced();
    const int index = eLojas->ItemIndex();
    // Without a valid choice the board keeps what it shows.
    if (index < 0 || index >= int(site::stores().size()))
        return;
    // The new store's captions and the cleared figures go onto the labels first and are painted by
    // processEvents, so the old store's figures do not stand under the new captions while
    // chooseStore works.
    UpdateLabels();
    Limpe();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    data.chooseStore(index);
    render();
    showNotice();
}

void TFormPrincipal::btnClick() {
    // The button's text is the state of the toggle, so changing the captions means changing the
    // comparison here as well as buildTopBar.
    if (btn->text() == QStringLiteral("<<")) {
        Panel1->hide();
        btn->setText(QStringLiteral(">>"));
    } else {
        Panel1->show();
        btn->setText(QStringLiteral("<<"));
    }
    // Hiding or showing the panel does not move the board, so the layout is redone by hand.
    layoutBars();
}

void TFormPrincipal::Dt1Change() {
    dataUpdate();
}

void TFormPrincipal::Dt1Exit() {
    dataUpdate();
}

void TFormPrincipal::Dt2Change() {
    dataUpdate();
}

void TFormPrincipal::SpeedButton2Click() {
    dataUpdate();
}

void TFormPrincipal::SpeedButton1Click() {
    // The button is disabled while the board is off, but a direct call to the handler does not
    // pass through the button.
    refuseWhenOff();
    preview_->preview = report_->print(boardSnapshot(), reportHeader(), this);
}

reporting::ReportPreview* TFormPrincipal::preview() const {
    return preview_->preview.data();
}

// ---------------------------------------------------------------- the board

bool TFormPrincipal::comparison() const {
    return Dt2->Checked();
}

QString TFormPrincipal::formatFigure(std::string_view field, bool comparison) const {
    double value = rvBalancete().fieldByName(field).asFloat();
    // The parameter hides the method of the same name, so the caller decides here and not the
    // check box. With 150 in the first view and 120 in the second, the figure is 30 in comparison
    // mode and 150 otherwise.
    if (comparison)
        value -= rvBalancete2().fieldByName(field).asFloat();
    return qs(figureString(value));
}

// Fills the board again from the views as they are, and renders it.
void TFormPrincipal::fillBoard() {
    Limpe();
    // The cleared board is painted before the figures are read; no click or
    // key gets in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    synced().refill();
    render();
}

// Renders the board model onto the labels; the texts and colours are the model's.
void TFormPrincipal::render() {
    const FigureTips& tips = data_->tips();
    for (const BoardEntry& e : board().entries()) {
        // Static labels keep the fixed text buildBoard gave them. An entry may have no layout
        // definition, so def is tested before each use.
        if (e.def && e.def->kind == res::LabelKind::Static)
            continue;
        TLabel* l = labels_.at(std::string(e.name));
        l->setCaption(qs(e.text));
        const auto tip = tips.find(e.name);
        // Setting an empty tip matters: it removes a tip left from the previous figures or from
        // the off state.
        l->setToolTip(tip == tips.end() ? QString() : qs(tip->second));
        if (e.def && e.def->kind != res::LabelKind::ProductLine)
            l->setAccessibleName(qs(figureAccessibleName(e)));
    }
    colorNegatives();
    // Must come after the loop, because it replaces the links' tips with the reason for being off.
    showOffState();
}

// Without good figures the links, Imprimir and Lojas say why they are off
// instead of acting on a board that holds none.
void TFormPrincipal::showOffState() {
    const QString reason = qs(data_->offReason());
    const bool off = !reason.isEmpty();
    for (const res::BoardLabel& def : res::boardLabels()) {
        if (def.click.empty())
            continue;
        TLabel* l = labels_.at(std::string(def.name));
        QFont f = l->font();
        // The underline comes back only for labels designed with it. The label remains a link
        // while off, so a mouse click still reaches openLink, which then throws the reason.
        f.setUnderline(!off && (def.style & res::kUnderline));
        l->setFont(f);
        l->setCursor(!off && def.handCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Tab skips a link that would only say it is off.
        l->setFocusPolicy(off ? Qt::NoFocus : Qt::TabFocus);
        if (off)
            l->setToolTip(reason);
    }
    SpeedButton1->setEnabled(!off);
    // The enabled tips repeat those given in buildTopBar and need to stay the same as them.
    SpeedButton1->setToolTip(off ? reason : QStringLiteral("Imprimir balancete"));
    SpeedButton3->setEnabled(!off);
    SpeedButton3->setToolTip(off ? reason : QStringLiteral("Todas as lojas lado a lado"));
}

void TFormPrincipal::refuseWhenOff() const {
    if (const std::string reason = data_->offReason(); !reason.empty())
        throw std::runtime_error(reason);
}

void TFormPrincipal::Limpe() {
    // A board with no figures yet clears to blanks: zeros would read as a balance.
    const QString cleared = data_->hasFigures() ? qs(res::kFigureZero) : QString();
    // Searches the whole form, bars included, and picks by tag. Only the labels change and the
    // model keeps its texts, so a render() has to follow to bring figures back.
    for (TLabel* l : findChildren<TLabel*>())
        if (l->Tag() == res::kFigureTag)
            l->setCaption(cleared);
}

void TFormPrincipal::LimpePerc() {
    for (const res::BoardLabel& def : res::boardLabels())
        if (def.kind == res::LabelKind::Percentage)
            labels_.at(std::string(def.name))->setCaption(QString());
}

// The figures' colours from their values' signs, as the model decided them.
void TFormPrincipal::colorNegatives() {
    for (const BoardEntry& e : board().entries())
        if (e.role != ColorRole::Design)
            labels_.at(std::string(e.name))->setFontColor(toQColor(e.color));
}

void TFormPrincipal::UpdateLabels() {
    const int index = eLojas->ItemIndex();
    for (const res::ProductLineLabel& line : res::productLineLabels())
        labels_.at(std::string(line.name))->setCaption(qs(res::productLineCaption(line, index)));
}

// ---------------------------------------------------------------- drill-down

void TFormPrincipal::Label3Click() {
    openLink("Label3");
}
void TFormPrincipal::Label5Click() {
    openLink("Label5");
}
void TFormPrincipal::Label7Click() {
    openLink("Label7");
}
void TFormPrincipal::Label6Click() {
    openLink("Label6");
}
void TFormPrincipal::Label9Click() {
    openLink("Label9");
}
void TFormPrincipal::Label8Click() {
    openLink("Label8");
}
void TFormPrincipal::Label15Click() {
    openLink("Label15");
}
void TFormPrincipal::Label14Click() {
    openLink("Label14");
}
void TFormPrincipal::Label21Click() {
    openLink("Label21");
}
void TFormPrincipal::Label26Click() {
    openLink("Label26");
}
void TFormPrincipal::Label30Click() {
    openLink("Label30");
}
void TFormPrincipal::Label36Click() {
    openLink("Label36");
}
void TFormPrincipal::Label43Click() {
    openLink("Label43");
}
void TFormPrincipal::Label59Click() {
    openLink("Label59");
}
void TFormPrincipal::Label83Click() {
    openLink("Label83");
}
void TFormPrincipal::Label99Click() {
    openLink("Label99");
}
void TFormPrincipal::Label85Click() {
    openLink("Label85");
}
void TFormPrincipal::Label106Click() {
    openLink("Label106");
}
void TFormPrincipal::Label116Click() {
    openLink("Label116");
}
void TFormPrincipal::Label117Click() {
    openLink("Label117");
}
void TFormPrincipal::Label120Click() {
    openLink("Label120");
}
void TFormPrincipal::Label121Click() {
    openLink("Label121");
}

bool TFormPrincipal::runHandler(std::string_view handler) {
    // A handler is named after the figure it belongs to: Label3Click, Label3.
    if (!handler.ends_with("Click") || !res::findDrillHandler(handler))
        return false;
    // Drops the five characters of "Click"; the ends_with test above ensures that they are there.
    return openLink(handler.substr(0, handler.size() - 5));
}

// Every figure click, mouse or keyboard, and every named handler comes here.
bool TFormPrincipal::openLink(std::string_view label) {
    const std::optional<FigureClick> click = synced().figureClick(label);
    // Looked up before the off check, so a label that is no link gives false even while the board
    // is off, and only a real link throws.
    if (!click)
        return false;
    refuseWhenOff();
    openDetail(qs(click->kind), click->route, click->boardText, qs(click->wholeName));
    return true;
}

int TFormPrincipal::detailSize(int dashboardSize) {
    return ninetyFivePercent(dashboardSize);
}

// The presenter receives ownership of a window whose data is already loaded. It must not be empty,
// since openDetail calls it without a test.
void TFormPrincipal::setDetailPresenter(DetailPresenter presenter) {
    presenter_ = std::move(presenter);
}

void TFormPrincipal::openDetail(const QString& kind) {
    openDetail(kind, data_->storeCode());
}

void TFormPrincipal::openDetail(const QString& kind, const std::string& store) {
    DrillRoute route = synced().drillRoute(kind.toStdString());
    // Replaces only the store of the route, so the detail can show a store other than the one
    // chosen in the side bar.
    route.store = store;
    openDetail(kind, route, {});
}

void TFormPrincipal::openDetail(const QString& kind, const DrillRoute& route,
                                const std::string& boardText, const QString& wholeName) {
    const int w = width();
    const int h = height();
    // Optional so that it can be ended before the function returns. If the fetch throws, it is
    // destroyed with the window and the cursor is restored.
    std::optional<WaitNotice> wait(std::in_place, *this, kWaitDetail);

    // Owned here until shown: a window whose fetch failed is destroyed unseen.
    auto window = std::make_unique<detail::TfrmLocalizarPedido>();
    window->setWindowTitle(kind);
    // A form of 800 by 600 gives a detail window of 760 by 570.
    window->resize(detailSize(w), detailSize(h));
    // A large reply shows in the wait text how much has come.
    connect(window.get(), &detail::TfrmLocalizarPedido::transferProgress, this,
            [this](const QString& text) {
                lblAguarde->setText(text);
                lblAguarde->adjustSize();
            });
    window->GetData(kind, qs(route.store), qs(route.first), qs(route.last), &Connection());
    // Calls that come with only a kind and a store carry no board text, so there is no figure to
    // show beside the detail.
    if (!boardText.empty())
        window->showBoardFigure(qs(boardText), wholeName);
    // The default presenter blocks until the window closes, so the busy cursor and the wait text
    // must go before it is called.
    wait.reset();
    presenter_(std::move(window));
}

// ---------------------------------------------------------------- the print

report::BoardSnapshot TFormPrincipal::boardSnapshot() const {
    // Takes the figures from the model and not from the labels, so a board cleared only on screen
    // does not affect the print.
    return printSnapshot(board());
}

report::ReportHeader TFormPrincipal::reportHeader() const {
    return synced().reportHeader(board());
}

} // namespace lumeto::dashboard
