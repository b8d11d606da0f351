#include "tests/dashboard/DashboardFixture.h"

#include "dashboard/SideControls.h"
#include "platform/ui/DateBox.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

namespace lumeto::dashboard::testing {
namespace {

// The side bar's dates as the user works them: with the mouse and the keys.
class DateField : public BoardFixture {
public:
    void SetUp() override {
        BoardFixture::SetUp();
        for (const char* date :
             {"2019-3-15", "2019-3-16", "1990-3-15", "2019-7-15", "2019-3-14", "2019-2-28"})
            answer(date,
                   {{"ARVELA", {{"estoqueEntradas", 1}}}, {"PELVANO", {{"estoqueEntradas", 2}}}});
        form->selectStore("arvela");
        form->resize(1349, 810);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // The balance requests after the first n.
    std::vector<std::string> since(std::size_t n) const {
        const auto all = balanceRequests();
        return {all.begin() + std::ptrdiff_t(std::min(n, all.size())), all.end()};
    }

    TFormPrincipal& board() const { return *form; }
    ui::DateBox* dt1() const { return form->Dt1->dateBox(); }
    ui::DateBox* dt1Text() const { return dt1(); }

    // Clicks into the picker's text at the start of a part: 0 day, 1 month, 2 year.
    void clickPart(int part, ui::DateBox* line = nullptr) {
        if (!line)
            line = dt1();
        const QString text = line->text();
        const int at = part == 0 ? 0 : part == 1 ? 3 : 6;
        const int x = line->contentsMargins().left() + line->textMargins().left() + 2 +
                      line->fontMetrics().horizontalAdvance(text.left(at)) + 2;
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(std::max(x, 4), line->height() / 2));
        QCoreApplication::processEvents();
    }
};

TEST_F(DateField, AClickIntoAPartAndDigitsChangeThatPart) {
    dt1()->setFocus();
    clickPart(1);
    EXPECT_EQ(dt1Text()->selectedText(), "03");
    QTest::keyClicks(dt1(), "07");
    EXPECT_EQ(form->Dt1->Date(), QDate(2019, 7, 15));
    QTest::keyClick(dt1(), Qt::Key_Return);
    EXPECT_EQ(balanceRequests(),
              std::vector<std::string>{"/velmora/v2/dornave/balancete/2019-7-15"});
}

TEST_F(DateField, TypingAWholeDateSendsOneRequestWhenTheEditIsDone) {
    struct Case {
        const char* how;
        std::function<void(DateField&)> finish;
        bool pause = false;
    } cases[] = {
        {"Enter", [](DateField& f) { QTest::keyClick(f.dt1(), Qt::Key_Return); }},
        {"a pause", [](DateField&) {}, true},
        {"leaving", [](DateField& f) { f.board().Dt2->dateBox()->setFocus(Qt::TabFocusReason); }},
    };
    for (const auto& c : cases) {
        const std::size_t before = balanceRequests().size();
        form->setDates(QDate(2019, 3, 16), QDate(2019, 3, 14), false);
        dt1()->setFocus();
        clickPart(0);
        QTest::keyClicks(dt1(), "15031990");
        EXPECT_EQ(form->Dt1->Date(), QDate(1990, 3, 15)) << c.how;
        EXPECT_TRUE(since(before).empty()) << c.how << ": nothing while typing";
        c.finish(*this);
        // The settle timer fires however late a busy machine runs it.
        if (c.pause)
            (void)QTest::qWaitFor([&] { return !since(before).empty(); }, 30000);
        EXPECT_EQ(since(before),
                  std::vector<std::string>{"/velmora/v2/dornave/balancete/1990-3-15"})
            << c.how;
        // Nothing more comes once the edit is done.
        QTest::qWait(800);
        EXPECT_EQ(since(before).size(), 1u) << c.how << " " << since(before).back();
    }
}

TEST_F(DateField, ADayChosenInTheCalendarLoadsAtOnce) {
    QCalendarWidget* calendar = dt1()->calendarWidget();
    calendar->setSelectedDate(QDate(2019, 3, 16));
    emit calendar->clicked(QDate(2019, 3, 16));
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Dt1->Date(), QDate(2019, 3, 16));
    EXPECT_EQ(balanceRequests(),
              std::vector<std::string>{"/velmora/v2/dornave/balancete/2019-3-16"});
}

TEST_F(DateField, ADateTypedTheBrazilianWayLoadsThatDate) {
    // The day clicked in each box, the date typed with its slashes, then Tab:
    // the service is asked for exactly the date typed.
    form->Dt2->setChecked(true);
    dt1()->setFocus();
    clickPart(0);
    QTest::keyClicks(dt1(), "14/03/2019");
    QTest::keyClick(dt1(), Qt::Key_Tab);
    ASSERT_EQ(balanceRequests(),
              (std::vector<std::string>{"/velmora/v2/dornave/balancete/2019-3-14",
                                        "/velmora/v2/dornave/balancete/2019-3-14"}));
    ui::DateBox* dt2 = form->Dt2->dateBox();
    dt2->setFocus();
    QTest::keyClick(dt2, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dt2, "15031990");
    QTest::keyClick(dt2, Qt::Key_Return);
    EXPECT_EQ(since(2), (std::vector<std::string>{"/velmora/v2/dornave/balancete/2019-3-14",
                                                  "/velmora/v2/dornave/balancete/1990-3-15"}));
    EXPECT_EQ(dt1()->text(), "14/03/2019");
    EXPECT_EQ(dt2->text(), "15/03/1990");
}

TEST_F(DateField, AnImpossibleDateIsRefusedAndKept) {
    dt1()->setFocus();
    QTest::keyClick(dt1(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dt1(), "31/02/2019");
    QTest::keyClick(dt1(), Qt::Key_Return);
    QTest::qWait(900); // past the pause too
    form->Dt2->dateBox()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(balanceRequests().empty());
    EXPECT_EQ(dt1()->text(), "31/02/2019");
    EXPECT_TRUE(dt1()->hint().contains(QStringLiteral("fevereiro de 2019 tem 28 dias")))
        << dt1()->hint().toStdString();
    EXPECT_EQ(form->Dt1->Date(), QDate(2019, 3, 15)) << "the board keeps its date";
    // Mended, it loads.
    dt1()->setFocus();
    clickPart(0);
    QTest::keyClicks(dt1(), "28");
    QTest::keyClick(dt1(), Qt::Key_Return);
    EXPECT_EQ(balanceRequests(),
              std::vector<std::string>{"/velmora/v2/dornave/balancete/2019-2-28"});
    EXPECT_TRUE(dt1()->hint().isEmpty());
}

TEST_F(DateField, TheFirstClickAfterADateCounts) {
    // With the focus in the date, a click on a store refreshes once for
    // leaving the date and applies the store. The release comes while the
    // request runs, as it does against a slow service: it still counts.
    dt1()->setFocus();
    ASSERT_TRUE(dt1()->hasFocus());
    auto* pelvano = form->eLojas->findChild<QRadioButton*>("eLojasItem1");
    const QPoint at = pelvano->rect().center();
    QCoreApplication::postEvent(pelvano, new QMouseEvent(QEvent::MouseButtonRelease, at,
                                                         pelvano->mapToGlobal(at), Qt::LeftButton,
                                                         Qt::NoButton, Qt::NoModifier));
    QTest::mousePress(pelvano, Qt::LeftButton, {}, at);
    (void)QTest::qWaitFor(
        [&] { return form->storeCode() == "pelvano" && text("Label3") == "2,00"; }, 30000);
    EXPECT_EQ(balanceRequests(),
              std::vector<std::string>{"/velmora/v2/dornave/balancete/2019-3-15"});
    EXPECT_EQ(form->eLojas->ItemIndex(), 1);
    EXPECT_EQ(form->storeCode(), "pelvano");
    EXPECT_EQ(text("Label3"), "2,00");

    // The comparison box takes its click the same way: one request for
    // leaving the date, two for the comparison.
    dt1()->setFocus();
    QTest::mouseClick(form->Dt2->checkBox(), Qt::LeftButton);
    (void)QTest::qWaitFor([&] { return form->Dt2->Checked() && balanceRequests().size() >= 4; },
                          30000);
    EXPECT_TRUE(form->Dt2->Checked());
    EXPECT_EQ(balanceRequests().size(), 4u);
}

} // namespace
} // namespace lumeto::dashboard::testing
