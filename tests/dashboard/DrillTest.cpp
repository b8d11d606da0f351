// The drill-down launch from the board's linked figures, and the print button.
#include "detail/UClique.h"
#include "platform/report/ReportPreview.h"
#include "report/ReportFilling.h"
#include "resources/DrillDown.h"
#include "tests/dashboard/DashboardFixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <fstream>

namespace lumeto::dashboard {
namespace {

using Reply = lumeto::testing::Reply;

class Drill : public testing::BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        answerDetailsEmpty();
        // Only title and size are kept; the window is destroyed when the presenter returns, so
        // clicks in a loop don't pile up windows.
        form->setDetailPresenter([this](std::unique_ptr<detail::TfrmLocalizarPedido> w) {
            shown.push_back({w->windowTitle(), w->size()});
        });
        // The store is chosen before the first load, and that load has to end before a click opens
        // anything, because the links are off until then.
        form->selectStore("arvela");
        testing::firstLoad(*form, server);
        form->show();
    }

    // The server's list also holds the connection tests and balance requests, so only detail
    // targets are kept. The base path and the slash after it are cut off:
    // /velmora/v2/dornave/balancete/detalhamento/... becomes balancete/detalhamento/...
    std::vector<std::string> detailRequests() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests())
            if (r.target.find("/detalhamento/") != std::string::npos)
                out.push_back(r.target.substr(std::string(testing::kBasePath).size() + 1));
        return out;
    }

    void click(std::string_view label) {
        TLabel* l = form->boardLabel(label);
        ASSERT_NE(l, nullptr) << label;
        QTest::mouseClick(l, Qt::LeftButton, {}, l->rect().center());
    }

    struct Shown {
        QString title;
        QSize size;
    };
    std::vector<Shown> shown;
};

TEST_F(Drill, EveryLinkedFigureOpensItsKindForTheStoreAndPeriod) {
    form->setDates(QDate(2021, 1, 5), QDate(2020, 12, 31), false);
    for (const auto& link : resources::drillLinks()) {
        SCOPED_TRACE(std::string(link.label));
        // Counting before and after shows that the click sent exactly one request. The assertion
        // stops the test otherwise, so that back() is not read as this link's request when it
        // belongs to the link before.
        const std::size_t before = detailRequests().size();
        click(link.label);
        const auto requests = detailRequests();
        ASSERT_EQ(requests.size(), before + 1);
        // The route spells the kind in lower case, so a kind written like BalFaturamento is
        // expected as balfaturamento.
        std::string kind(resources::drillKindOf(link.label));
        for (char& c : kind)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // The spelling is part of the check: the first of the month is written 01, while the month
        // and the last day have no leading zero.
        EXPECT_EQ(requests.back(), "balancete/detalhamento/" + kind + "/arvela/2021-1-01/2021-1-5");
    }
    EXPECT_EQ(shown.size(), resources::drillLinks().size());
    // A figure that is no link opens nothing.
    click("Label11");
    EXPECT_EQ(shown.size(), resources::drillLinks().size());
}

TEST_F(Drill, SharedHandlersOpenTheSameDetail) {
    form->setDates(QDate(2021, 1, 5), QDate(2020, 12, 31), false);
    // The first three labels must give one and the same route, the last two another. Comparing
    // whole targets covers kind, store and period together.
    for (const char* label : {"Label3", "Label140", "Label142", "Label117", "Label168"})
        click(label);
    const auto r = detailRequests();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0], r[1]);
    EXPECT_EQ(r[0], r[2]);
    EXPECT_EQ(r[3], r[4]);
    EXPECT_NE(r[3].find("/balsaldocredito/"), std::string::npos);
}

TEST_F(Drill, PeriodFollowsTheComparisonMode) {
    // Without comparison the period starts on the first of the month; with it, on the day after
    // the earlier date, so 29 February 2020 gives 2020-3-1. The first two cases cover the same
    // days and differ only in 2021-1-01 against 2021-1-1, which shows which rule made the start.
    struct Case {
        QDate calculation, comparison;
        bool compare;
        const char* period;
    } cases[] = {
        {{2021, 1, 5}, {2020, 12, 31}, false, "2021-1-01/2021-1-5"},
        {{2021, 1, 5}, {2020, 12, 31}, true, "2021-1-1/2021-1-5"},
        {{2020, 3, 15}, {2020, 2, 29}, true, "2020-3-1/2020-3-15"},
        // A later comparison date: from the day after the calculation date to it.
        {{2020, 3, 15}, {2020, 4, 1}, true, "2020-3-16/2020-4-1"},
    };
    for (const auto& c : cases) {
        form->setDates(c.calculation, c.comparison, c.compare);
        form->Label106Click();
        // back() on an empty vector is undefined, so the test stops here if the click sent
        // nothing.
        ASSERT_FALSE(detailRequests().empty());
        EXPECT_EQ(detailRequests().back(),
                  std::string("balancete/detalhamento/balfaturamento/arvela/") + c.period);
    }
}

TEST_F(Drill, WindowIsNinetyFivePercentOfTheDashboardAndEachClickFetchesAgain) {
    // 1349 * 0.95 = 1281.55 and 809 * 0.95 = 768.55 both round up. Only exact halves go to the
    // even neighbour, which is why 10 gives 10 but 30 gives 28.
    EXPECT_EQ(TFormPrincipal::detailSize(1349), 1282);
    EXPECT_EQ(TFormPrincipal::detailSize(809), 769);
    EXPECT_EQ(TFormPrincipal::detailSize(10), 10); // 9.5: the half goes to the even side
    EXPECT_EQ(TFormPrincipal::detailSize(30), 28); // 28.5
    form->resize(1349, 809);
    click("Label106");
    click("Label106");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].size, QSize(1282, 769));
    // The second click on the same figure sends its own request; rows already fetched are not
    // reused.
    EXPECT_EQ(detailRequests().size(), 2u);
    EXPECT_EQ(form->lblAguarde->text(), "Aguarde...");
    // isVisibleTo tells whether the label would show with the form, so this holds whether or not
    // the form is on screen: the waiting text must be gone after the fetch.
    EXPECT_FALSE(form->lblAguarde->isVisibleTo(form.get()));
}

TEST_F(Drill, StoreOfTheLastChoiceOrTheConfiguredOneGoesIntoTheRoute) {
    // A configured default that is none of the ten.
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/KRV.ini").toStdString();
    std::ofstream(path) << "[General]\nStoreDefault=loja-nova\n";
    testing::ScopedEnv ini("KRV_INI", path);
    testing::ScopedEnv password("VELMORA_PASSWORD", "segredo");
    // A form of its own, since the fixture's has already chosen arvela. Both use the same server,
    // but the fixture's form opens no detail here, so the requests counted are this one's.
    TFormPrincipal configured;
    configured.setDetailPresenter([](std::unique_ptr<detail::TfrmLocalizarPedido>) {});
    EXPECT_EQ(configured.getConfig(), "loja-nova");
    EXPECT_FALSE(configured.selectStore("loja-nova"));
    // Has to come after getConfig, which sets a URL from the configuration: firstLoad points the
    // connection at the test server and ends the load that turns the links on.
    testing::firstLoad(configured, server);
    configured.Label3Click();
    ASSERT_EQ(detailRequests().size(), 1u);
    EXPECT_NE(detailRequests()[0].find("/balentradas/loja-nova/"), std::string::npos);
    // Choosing in the list replaces the configured code: item 8 is pv-corina, and the next
    // drill-down uses it.
    configured.eLojas->setItemIndex(8);
    configured.Label3Click();
    ASSERT_EQ(detailRequests().size(), 2u);
    EXPECT_NE(detailRequests()[1].find("/balentradas/pv-corina/"), std::string::npos);
}

TEST_F(Drill, EachDashboardDrillsIntoItsOwnStore) {
    TFormPrincipal second;
    second.setDetailPresenter([](std::unique_ptr<detail::TfrmLocalizarPedido>) {});
    second.setDates(QDate(2019, 3, 15), QDate(2019, 3, 14), false);
    ASSERT_TRUE(second.selectStore("pelvano"));
    testing::firstLoad(second, server, {{"PELVANO", {}}});
    // The clicks alternate between the forms. The third one shows that the second form's
    // drill-down did not change the store the first one sends.
    form->Label106Click();
    second.Label106Click();
    form->Label106Click();
    const auto r = detailRequests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_NE(r[0].find("/balfaturamento/arvela/"), std::string::npos) << r[0];
    EXPECT_NE(r[1].find("/balfaturamento/pelvano/"), std::string::npos) << r[1];
    EXPECT_NE(r[2].find("/balfaturamento/arvela/"), std::string::npos) << r[2];
    EXPECT_EQ(form->storeCode(), "arvela");
    EXPECT_EQ(second.storeCode(), "pelvano");
}

TEST_F(Drill, FailedFetchShowsTheErrorAndNoWindow) {
    // A success whose data lacks the kind's member counts as a failure, unlike the empty array
    // that SetUp answers with, which opens a window without rows.
    server.reply(Reply::json(R"({"success":true,"status":200,"count":0,"data":{}})"));
    // Has to exist before the click so that it receives the message the failure raises.
    ui::ErrorRecorder errors;
    click("Label3");
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(errors.messages().size(), 1);
    EXPECT_FALSE(errors.messages()[0].isEmpty());
    EXPECT_FALSE(form->lblAguarde->isVisibleTo(form.get()));
    // A null override cursor means that none is left in force, so a failed fetch must clean up the
    // waiting state just as a good one does.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Drill, PrintCopiesTheBoardIntoTheReportAndOpensThePreview) {
    answer("2019-3-15", {{"ARVELA", {{"estoqueEntradas", -12.5}, {"estoqueTotal", 99}}}});
    form->selectStore("arvela");
    // SetUp loaded zeros for this date, so the board must load again before printing: the report
    // takes its text and colour from the labels, -12.5 arriving as -12,50 in red.
    form->dataUpdate();
    form->SpeedButton1->click();
    ASSERT_NE(form->preview(), nullptr);
    // windowState is a set of flags, so the maximized bit is tested alone and other bits may be
    // set.
    EXPECT_TRUE(form->preview()->windowState() & Qt::WindowMaximized);
    const auto& tpl = form->frxReport1().frxReport1();
    ASSERT_NE(tpl.find("Memo27"), nullptr);
    EXPECT_EQ(tpl.find("Memo27")->text, "-12,50");
    EXPECT_EQ(tpl.find("Memo27")->color, reporting::colors::red);
    EXPECT_EQ(tpl.find("Memo46")->text, "99,00");
    EXPECT_EQ(tpl.find("Memo48")->text, "ARVELA");
    EXPECT_EQ(tpl.find("Memo187")->text, "Calculado em: 15/03/2019 06:05:09");
    // The date is written with dashes here, since a slash cannot be part of a file name.
    EXPECT_EQ(form->frxReport1().frxPDFExport1().defaultFileName,
              "Balancete - ARVELA - 15-03-2019");
    form->preview()->close();
}

} // namespace
} // namespace lumeto::dashboard
