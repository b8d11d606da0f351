#pragma once

#include "board/Board.h"
#include "board/BoardData.h"
#include "board/StoreNotice.h"
#include "dashboard/BoardText.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class QLabel;
class QScrollArea;
class QToolButton;

namespace velmora {
class TVelmoraConnection;
class TVelmoraView;
} // namespace velmora

namespace lumeto::http {
class Observer;
}

namespace lumeto::detail {
class TfrmLocalizarPedido;
}

namespace lumeto::report {
class BoardSnapshot;
struct ReportHeader;
class TrialBalanceReport;
} // namespace lumeto::report

namespace lumeto::reporting {
class ReportPreview;
}

namespace lumeto::dashboard {

class HistoryWindow;
class StoresWindow;
class TDateTimePicker;
class TLabel;
class TRadioGroup;

// The trial-balance dashboard: a top bar (toggle, print, refresh, wait text,
// calculation stamp), a side bar (calculation date, comparison date, store)
// and the scrolling figure board, built from the board table. The form owns
// a BoardData, the board's one controller: it copies its controls into it,
// calls it and renders the board and the notice it returns.
//
// The handlers below throw; the signals of the controls run them through the
// error guard, so Qt never sees an exception. Tests and the command-line tool
// call them directly, as a user's click would.
class TFormPrincipal : public QWidget, public OpeningSteps {
    Q_OBJECT
public:
    explicit TFormPrincipal(QWidget* parent = nullptr);
    ~TFormPrincipal() override;

    static constexpr int kDesignWidth = 1349;
    static constexpr int kDesignHeight = 809;

    // --- components
    velmora::TVelmoraConnection& Connection() const { return data_->connection(); }
    velmora::TVelmoraView& rvBalancete() const { return data_->calculationView(); }
    velmora::TVelmoraView& rvBalancete2() const { return data_->comparisonView(); }
    TDateTimePicker* Dt1 = nullptr;
    TDateTimePicker* Dt2 = nullptr;
    TRadioGroup* eLojas = nullptr;
    QWidget* Panel1 = nullptr; // side bar
    QWidget* Panel4 = nullptr; // top bar
    QToolButton* btn = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr; // "Lojas": every store side by side
    QLabel* lblAguarde = nullptr;
    TLabel* Label141 = nullptr; // calculation stamp
    QLabel* lblFalha = nullptr; // why the last refresh failed; hidden after a good one
    QScrollArea* SC = nullptr;

    // The lower-case store codes in the order of eLojas.
    std::span<const std::string_view> storeCodes() const;

    // A label of the board (figure, total, percentage, product line, "(%)")
    // by its name; nullptr when there is none.
    TLabel* boardLabel(std::string_view name) const;

    // --- configuration and refresh
    // Reads the site configuration (KRV_INI, section "General" and the
    // module's own) and points the connection at the service; returns the
    // configured store, which is the form's store code until one is chosen.
    // Throws when the password source is refused.
    std::string getConfig() override;
    // Selects the store of that code in eLojas (a store choice); false and no
    // selection when the code is none of the ten.
    bool selectStore(std::string_view code) override;
    // Sets the dates and the comparison check from code, without a refresh.
    void setDates(const QDate& calculation, const QDate& comparison, bool compare);
    void setDates(DateDays calculation, DateDays comparison, bool compare) override;
    // The lower-case code of this form's store: the drill-down's store.
    const std::string& storeCode() const { return data_->storeCode(); }

    void dataUpdate() override;
    // Loads one view for a date (the observer watches each request; null:
    // none) and returns why it brought no rows, empty when it went well.
    std::string getData(const QDate& fDate, velmora::TVelmoraView& xTable,
                        http::Observer* observer = nullptr);
    void getFilter(velmora::TVelmoraView& xTable);
    static QString dateText(const QDate& date) { return dashboard::dateText(date); }

    // The notice of the top bar, the data's: empty after a good refresh.
    QString failureText() const;

    // --- handlers
    void eLojasClick();
    void btnClick();
    void Dt1Change();
    void Dt1Exit();
    void Dt2Change();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

    // --- the board
    void fillBoard();
    QString formatFigure(std::string_view field, bool comparison) const;
    void Limpe();
    void LimpePerc();
    void colorNegatives();
    void UpdateLabels();
    bool comparison() const;

    // --- drill-down: each handler is its figure's click (Label3Click, Label3).
    void Label3Click();
    void Label5Click();
    void Label7Click();
    void Label6Click();
    void Label9Click();
    void Label8Click();
    void Label15Click();
    void Label14Click();
    void Label21Click();
    void Label26Click();
    void Label30Click();
    void Label36Click();
    void Label43Click();
    void Label59Click();
    void Label83Click();
    void Label99Click();
    void Label85Click();
    void Label106Click();
    void Label116Click();
    void Label117Click();
    void Label120Click();
    void Label121Click();
    // Runs the click handler of that name (e.g. "Label3Click"); false when none.
    bool runHandler(std::string_view handler);
    // Opens the detail of a linked figure (e.g. "Label106"), which shows the
    // figure beside the rows' total; false when the label is no link. Every
    // figure click, mouse or keyboard, goes this way.
    bool openLink(std::string_view label);
    // The detail of that kind for the form's store, or for the one given.
    void openDetail(const QString& kind);
    void openDetail(const QString& kind, const std::string& store);

    // 95 % of a dashboard size, the half going to the even neighbour (1349 gives 1282).
    static int detailSize(int dashboardSize);

    // How a filled detail window is shown: modally by default. Tests and the
    // command-line tool take it instead.
    using DetailPresenter = std::function<void(std::unique_ptr<detail::TfrmLocalizarPedido>)>;
    void setDetailPresenter(DetailPresenter presenter);

    // --- the stores side by side
    // The window of every store's figures for the loaded dates; double-clicking
    // a linked figure opens its detail for that store. Shown modally by
    // default; tests take it instead.
    void openStores();
    using StoresPresenter = std::function<void(std::unique_ptr<StoresWindow>)>;
    void setStoresPresenter(StoresPresenter presenter);

    // --- a figure over time
    // The history window of a figure of the board (e.g. "Label106"), for the
    // form's store, ending on the calculation date; false when the label
    // shows no value. Every figure's context menu ("Histórico de Vendas…")
    // and Ctrl+H on a figure go this way. Shown modally by default; tests
    // take it instead.
    bool openHistory(std::string_view label);
    using HistoryPresenter = std::function<void(std::unique_ptr<HistoryWindow>)>;
    void setHistoryPresenter(HistoryPresenter presenter);
    // The context menu's text for a figure: "Histórico de Vendas…".
    static QString historyActionText(std::string_view label);

    // What the board shows: the data's board (zeros before a fill).
    const Board& board() const { return data_->board(); }

    // --- the print
    // The board as the report reads it, and the header inputs of a print.
    report::BoardSnapshot boardSnapshot() const;
    report::ReportHeader reportHeader() const;
    report::TrialBalanceReport& frxReport1() const { return *report_; }
    // The preview the last print opened, while it is open.
    reporting::ReportPreview* preview() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTopBar();
    void buildSideBar();
    void buildBoard();
    void wireHandlers();
    void layoutBars();
    void showWait(const QString& text);
    void hideWait();
    // Shows the data's notice in the top bar.
    void showNotice();
    void showOffState();
    // Throws the data's reason when the board holds no good figures.
    void refuseWhenOff() const;
    void render();
    void placeFailure();
    // The detail window of that route, with the board's text of the figure its
    // rows make up, if any, and that figure's name when it is not the one clicked.
    void openDetail(const QString& kind, const DrillRoute& route, const std::string& boardText,
                    const QString& wholeName = {});

    // The data with the controls' dates copied in.
    BoardData& synced() const;

    std::unique_ptr<BoardData> data_;
    std::unique_ptr<report::TrialBalanceReport> report_;
    std::map<std::string, TLabel*, std::less<>> labels_;
    QWidget* board_ = nullptr;
    DetailPresenter presenter_;
    StoresPresenter storesPresenter_;
    HistoryPresenter historyPresenter_;
    struct PreviewRef;
    std::unique_ptr<PreviewRef> preview_;
};

} // namespace lumeto::dashboard
