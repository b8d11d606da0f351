// The refresh cycle and the fill of the board against a service on loopback.
#include "platform/ui/DateBox.h"
#include "resources/BoardLayout.h"
#include "tests/dashboard/DashboardFixture.h"
#include "tests/support/ClosedPort.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <thread>

namespace lumeto::dashboard {
namespace {

using testing::BoardFixture;
using testing::StoreRecord;
using Reply = lumeto::testing::Reply;

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 120, 179);
const QColor kPurple(128, 0, 128);

// Two stores with figures that show the formatting and the colours.
std::vector<StoreRecord> twoStores() {
    return {
        {"ARVELA",
         {{"estoqueEntradas", 1234567.891},
          {"estoqueAjustes", -5},
          {"estoqueTotal", -10},
          {"saldoTotalGeral", 7},
          {"perFaturamentoBike", 12.34},
          {"faturamentoPer10", -1.5},
          {"saldoMercadoriaAvariada", 0.25}}},
        {"PELVANO", {{"estoqueEntradas", 1000}, {"saldoTotalGeral", -3}}},
    };
}

class Refresh : public BoardFixture {};

TEST_F(Refresh, SendsTheDateWithoutLeadingZeros) {
    form->setDates(QDate(2018, 10, 1), QDate(2018, 9, 30), false);
    answer("2018-10-1", twoStores());
    form->dataUpdate();
    EXPECT_EQ(balanceRequests(), std::vector<std::string>{testing::balanceTarget("2018-10-1")});
    EXPECT_EQ(form->rvBalancete().Params.ParamByName("data").AsString(), "2018-10-1");
    EXPECT_EQ(form->rvBalancete().Params.ParamByName("route").AsString(), "balancete/:data");
}

TEST_F(Refresh, FillsFiguresColoursPercentagesAndStamp) {
    answer("2019-3-15", twoStores());
    form->selectStore("arvela");
    form->dataUpdate();
    EXPECT_TRUE(form->failureText().isEmpty());
    EXPECT_EQ(text("Label3"), "1.234.567,89");
    EXPECT_EQ(color("Label3"), kBlack);
    EXPECT_EQ(text("Label5"), "-5,00");
    EXPECT_EQ(color("Label5"), kRed);
    // A negative total keeps its blue.
    EXPECT_EQ(text("Label21"), "-10,00");
    EXPECT_EQ(color("Label21"), kBlue);
    // Designed blue, but a figure label: black or red after a fill.
    EXPECT_EQ(text("Label138"), "7,00");
    EXPECT_EQ(color("Label138"), kBlack);
    // Field names are looked up ignoring case: both rows read one field.
    EXPECT_EQ(text("Label14"), "0,25");
    EXPECT_EQ(text("Label124"), "0,25");
    EXPECT_EQ(text("Label6"), "0,00");
    EXPECT_EQ(text("lf1"), "12,34");
    EXPECT_EQ(text("lff10"), "-1,50");
    EXPECT_EQ(color("lff10"), kPurple);
    EXPECT_EQ(text("lfvT"), "100,00");
    EXPECT_EQ(text("Label141"), "Calculado em: 15/03/2019 06:05:09");
    // Labels outside the board passes stay as they are.
    EXPECT_EQ(form->findChild<TLabel*>("Label1")->Caption(), "Data do Cálculo");
    EXPECT_EQ(text("Label4"), "(%)");
    EXPECT_FALSE(form->lblAguarde->isVisibleTo(form.get()));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A long figure grows to the left and still ends on its row's edge.
    const auto* def = resources::findBoardLabel("Label3");
    EXPECT_EQ(form->boardLabel("Label3")->geometry().right() + 1, def->rect.right());
    EXPECT_GT(form->boardLabel("Label3")->width(), def->rect.width);
}

TEST_F(Refresh, StoreChoiceSendsNothingAndSwapsProductLines) {
    answer("2019-3-15", twoStores());
    form->selectStore("arvela");
    form->dataUpdate();
    ASSERT_EQ(balanceRequests().size(), 1u);
    EXPECT_EQ(text("lFatBike"), "Bicicleta");

    form->eLojas->setItemIndex(1); // Pelvano, a bicycle shop
    EXPECT_EQ(balanceRequests().size(), 1u);
    EXPECT_EQ(form->storeCode(), "pelvano");
    EXPECT_EQ(text("Label3"), "1.000,00");
    EXPECT_EQ(text("Label138"), "-3,00");
    EXPECT_EQ(color("Label138"), kRed);
    const char* bicycle[][2] = {{"lFatBike", "Varejo"},        {"lFatBikePecas", "Peças"},
                                {"lFatBikeBorrahas", "Bikes"}, {"lFatMoto", "Atacado"},
                                {"lFatMotoPecas", "Peças"},    {"lFatMotoBorrachas", "Bikes"}};
    for (const auto& [name, caption] : bicycle)
        EXPECT_EQ(text(name), QString::fromUtf8(caption)) << name;

    // A date change keeps the captions of the last store choice.
    answer("2019-3-16", twoStores());
    form->setDates(QDate(2019, 3, 16), QDate(2019, 3, 14), false);
    form->Dt1Change();
    EXPECT_EQ(text("lFatBike"), "Varejo");

    form->eLojas->setItemIndex(0);
    EXPECT_EQ(text("lFatBike"), "Bicicleta");
    EXPECT_EQ(text("lFatBikeBorrahas"), "Borrachas");
}

TEST_F(Refresh, ComparisonLoadsBothDatesInOrderAndShowsDifferences) {
    answer("2019-3-15", twoStores());
    answer("2019-3-1",
           {{"ARVELA", {{"estoqueEntradas", 1234000}, {"estoqueAjustes", 5}}}, {"PELVANO", {}}});
    form->selectStore("arvela");
    form->setDates(QDate(2019, 3, 15), QDate(2019, 3, 1), true);
    form->Dt2Change();
    EXPECT_EQ(balanceRequests(), (std::vector<std::string>{testing::balanceTarget("2019-3-15"),
                                                           testing::balanceTarget("2019-3-1")}));
    EXPECT_EQ(text("Label3"), "567,89");
    EXPECT_EQ(text("Label5"), "-10,00");
    EXPECT_EQ(color("Label5"), kRed);
    for (const auto& def : resources::boardLabels())
        if (def.kind == resources::LabelKind::Percentage) {
            EXPECT_EQ(text(def.name), "") << def.name;
        }
    EXPECT_EQ(text("Label141"), "Calculado em: 15/03/2019 06:05:09");

    // Leaving comparison loads the calculation date alone and refills the percentages.
    form->Dt2->setChecked(false);
    form->Dt2Change();
    EXPECT_EQ(balanceRequests().size(), 3u);
    EXPECT_EQ(text("lfvT"), "100,00");
    EXPECT_EQ(text("lf1"), "12,34");
    EXPECT_EQ(text("Label3"), "1.234.567,89");
}

TEST_F(Refresh, EqualDatesInComparisonGiveBlackZerosEverywhere) {
    answer("2019-3-15", twoStores());
    answer("2019-3-14", twoStores());
    form->selectStore("arvela");
    form->setDates(QDate(2019, 3, 15), QDate(2019, 3, 14), true);
    form->dataUpdate();
    for (const auto& def : resources::boardLabels()) {
        if (def.kind != resources::LabelKind::Figure && def.kind != resources::LabelKind::Total)
            continue;
        EXPECT_EQ(text(def.name), "0,00") << def.name;
        if (def.kind == resources::LabelKind::Figure) {
            EXPECT_EQ(color(def.name), kBlack) << def.name;
        }
    }
}

// Replies edited by hand: the board shows the store's own figures or its
// zero state with the reason in the top bar, never another date's or
// another store's figures.
TEST_F(Refresh, EditedRepliesShowTheStoresFiguresOrSayWhyNot) {
    const std::vector<StoreRecord> pelvanoOnly{{"PELVANO", {{"estoqueEntradas", 1000}}}};
    const std::vector<StoreRecord> both{{"PELVANO", {{"estoqueTotal", 3}}},
                                        {"ARVELA", {{"estoqueEntradas", 1000}}}};
    struct Case {
        const char* why;
        std::vector<StoreRecord> calculation, comparison; // 15/03 and 14/03
        bool compare;
        const char* store; // selected; "" for none, with the configured "loja-x"
        const char* label3;
        const char* notice;
    } cases[] = {
        {"the one reply lacks the store",
         pelvanoOnly,
         {},
         false,
         "arvela",
         "0,00",
         "Sem dados da loja ARVELA em 15/03/2019"},
        {"the comparison date lacks it: no fake difference", twoStores(), pelvanoOnly, true,
         "arvela", "0,00", "Sem dados da loja ARVELA em 14/03/2019"},
        {"the calculation date lacks it: no negated values", pelvanoOnly, twoStores(), true,
         "arvela", "0,00", "Sem dados da loja ARVELA em 15/03/2019"},
        {"both dates hold it", twoStores(), pelvanoOnly, true, "pelvano", "0,00", ""},
        {"a member the first row lacks still reaches the store's row",
         both,
         {},
         false,
         "arvela",
         "1.000,00",
         ""},
        {"no store: not the reply's first record",
         twoStores(),
         {},
         false,
         "",
         "0,00",
         "Loja 'loja-x' da configuração não reconhecida: escolha uma loja"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        answer("2019-3-15", c.calculation);
        answer("2019-3-14", c.comparison);
        form->setDates(QDate(2019, 3, 15), QDate(2019, 3, 14), c.compare);
        configure("loja-x");
        form->selectStore(c.store);
        form->dataUpdate();
        EXPECT_EQ(form->failureText().toStdString(), c.notice);
        EXPECT_EQ(form->lblFalha->isVisibleTo(form.get()), *c.notice != 0);
        EXPECT_EQ(text("Label3"), c.label3);
        if (*c.notice) {
            EXPECT_EQ(text("Label21"), "0,00");
            EXPECT_EQ(text("Label141"), "Calculado em:  ");
            EXPECT_EQ(text("lf1"), c.compare ? "" : "0,00");
        }
    }
    // Choosing a store loads as usual, without a request.
    const auto before = server.count();
    form->eLojas->setItemIndex(0);
    EXPECT_EQ(server.count(), before);
    EXPECT_TRUE(form->failureText().isEmpty()) << form->failureText().toStdString();
    EXPECT_EQ(text("Label3"), "1.234.567,89");
}

// A member the store's record lacks, while another record carries it, shows a
// dash and is named in red in the top bar, on either date of a comparison.
TEST_F(Refresh, AMemberTheStoreDidNotBringShowsADashAndItsNotice) {
    const std::string lacking =
        R"({"success":true,"status":200,"count":2,"data":{"balancete":[)"
        R"({"id":1,"cd":"ARVELA","data":"15/03/2019","hora":"06:05:09","saldoTotalGeral":7},)"
        R"({"id":2,"cd":"PELVANO","data":"15/03/2019","hora":"06:05:09",)"
        R"("saldoTotalGeral":-3,"estoqueEntradas":1000}]}})";
    const QString notice = QStringLiteral("A loja ARVELA não trouxe o campo estoqueEntradas");
    for (const bool compare : {false, true}) {
        SCOPED_TRACE(compare);
        // Comparing, the gap is on the comparison date only.
        server.route(testing::balanceTarget(compare ? "2019-3-14" : "2019-3-15"),
                     Reply::json(lacking));
        if (compare)
            answer("2019-3-15", twoStores());
        form->setDates(QDate(2019, 3, 15), QDate(2019, 3, 14), compare);
        form->selectStore("arvela");
        form->dataUpdate();
        EXPECT_EQ(text("Label3"), QStringLiteral("—"));
        EXPECT_EQ(text("Label138"), compare ? "0,00" : "7,00");
        EXPECT_EQ(form->failureText(), notice);
        EXPECT_EQ(form->lblFalha->text(), notice);
        EXPECT_TRUE(form->lblFalha->isVisibleTo(form.get()));
        EXPECT_EQ(form->lblFalha->palette().color(QPalette::WindowText).red(), 255);

        // The store whose record is whole says nothing of it.
        form->eLojas->setItemIndex(1);
        EXPECT_NE(text("Label3"), QStringLiteral("—"));
        EXPECT_FALSE(form->lblFalha->isVisibleTo(form.get()));
    }
}

// A load that brings nothing is told in the top bar, not shown as a board of zeros.
TEST_F(Refresh, FailedLoadIsNoticedUntilTheNextGoodOne) {
    struct Case {
        const char* name;
        Reply reply;
        const char* reason;
    } cases[] = {
        {"service says no",
         Reply::json(R"({"success":false,"status":500,"message":"Banco de dados indisponível"})"),
         "Banco de dados indisponível"},
        {"status of a failure",
         Reply::json(R"({"success":true,"status":503,"count":0,"message":"Em manutenção"})"),
         "Em manutenção"},
        {"not JSON",
         [] {
             Reply r;
             r.contentType = "text/html";
             r.body = "<html>Olá</html>";
             return r;
         }(),
         "a resposta do serviço não é JSON"},
        {"a failing status without the service's reply",
         [] {
             Reply r;
             r.status = 502;
             r.contentType = "text/html";
             r.body = "<html>Bad gateway</html>";
             return r;
         }(),
         " respondeu 502: resposta inválida de um servidor intermediário"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer("2019-3-15", twoStores());
        form->selectStore("arvela");
        form->dataUpdate();
        ASSERT_EQ(text("Label3"), "1.234.567,89");

        server.route(testing::balanceTarget("2019-3-15"), c.reply);
        form->SpeedButton2Click();
        // The last good figures stay, marked as old; print and links stay on.
        EXPECT_TRUE(form->failureText().startsWith(
            QStringLiteral("Dados de 15/03/2019 06:05 — falha ao atualizar: ")))
            << form->failureText().toStdString();
        EXPECT_TRUE(form->failureText().endsWith(QString::fromUtf8(c.reason)))
            << form->failureText().toStdString();
        EXPECT_TRUE(form->lblFalha->isVisibleTo(form.get()));
        EXPECT_EQ(form->lblFalha->palette().color(QPalette::WindowText).red(), 255);
        EXPECT_EQ(text("Label3"), "1.234.567,89");
        EXPECT_EQ(text("Label141"), "Calculado em: 15/03/2019 06:05:09");
        EXPECT_TRUE(form->SpeedButton1->isEnabled());

        // Another store has no good figures: none shown, and the print, the
        // stores window and the links say why they are off.
        form->eLojas->setItemIndex(1);
        EXPECT_TRUE(form->failureText().startsWith("Falha ao atualizar os dados: "))
            << form->failureText().toStdString();
        EXPECT_EQ(text("Label3"), "");
        EXPECT_EQ(text("Label141"), "");
        EXPECT_FALSE(form->SpeedButton1->isEnabled());
        EXPECT_FALSE(form->SpeedButton3->isEnabled());
        EXPECT_TRUE(form->SpeedButton1->toolTip().startsWith("Quadro sem valores. Falha ao"));
        EXPECT_EQ(form->boardLabel("Label3")->toolTip(), form->SpeedButton1->toolTip());
        EXPECT_FALSE(form->boardLabel("Label3")->font().underline());
        {
            ui::ErrorRecorder errors;
            QTest::keyClick(form->boardLabel("Label3"), Qt::Key_Return);
            ASSERT_EQ(errors.messages().size(), 1);
            EXPECT_EQ(errors.messages()[0], form->SpeedButton1->toolTip());
            EXPECT_THROW(form->SpeedButton1Click(), std::runtime_error);
            EXPECT_EQ(form->preview(), nullptr);
        }

        answer("2019-3-15", twoStores());
        form->eLojas->setItemIndex(0);
        form->SpeedButton2Click();
        EXPECT_TRUE(form->failureText().isEmpty());
        EXPECT_FALSE(form->lblFalha->isVisibleTo(form.get()));
        EXPECT_TRUE(form->SpeedButton1->isEnabled());
        EXPECT_TRUE(form->boardLabel("Label3")->font().underline());
    }
}

TEST_F(Refresh, ClientFailureIsNoticedWithTheClientsMessage) {
    // "count" is required of a successful reply: the client reports its absence.
    server.route(testing::balanceTarget("2019-3-15"),
                 Reply::json(R"({"success":true,"status":200,"data":{"balancete":[]}})"));
    form->dataUpdate();
    EXPECT_TRUE(form->failureText().startsWith("Falha ao atualizar os dados: "));
    EXPECT_GT(form->failureText().size(), QString("Falha ao atualizar os dados: ").size());
    // No good figures before: the board shows none, not zeros.
    EXPECT_EQ(text("Label3"), "");
}

// Not connected, each load first tests the connection on a fresh client:
// the notice still carries that client's own words.
TEST(RefreshUnreachable, RefusedConnectionIsNoticedWithTheClientsMessage) {
    testing::ensureApplication();
    const int port = lumeto::testing::closedPort();
    TFormPrincipal form;
    form.Connection().URL = "http://127.0.0.1:" + std::to_string(port) + testing::kBasePath;
    form.Connection().AuthPassword = "segredo";
    ui::ErrorRecorder errors;
    form.dataUpdate();
    EXPECT_EQ(form.failureText().toStdString(),
              "Falha ao atualizar os dados: Não foi possível conectar a 127.0.0.1:" +
                  std::to_string(port) + ": conexão recusada");
    EXPECT_TRUE(errors.messages().isEmpty());
    EXPECT_FALSE(form.Connection().Connected());
    EXPECT_EQ(form.boardLabel("Label3")->Caption(), "");
    // The hook was the load's: the client left behind reports to no one.
    EXPECT_FALSE(form.Connection().OnError);
    EXPECT_FALSE(form.Connection().DB()->OnError);
}

TEST_F(Refresh, FailedConnectionTestBeforeAGoodLoadIsNoNotice) {
    // "count" is missing: the client reports the test, the load then goes well.
    server.route(std::string(testing::kBasePath) + "//",
                 Reply::json(R"({"success":true,"status":200,"data":{}})"));
    form->Connection().SetConnected(true);
    ASSERT_FALSE(form->Connection().Connected());
    answer("2019-3-15", twoStores());
    form->selectStore("arvela");
    form->dataUpdate();
    EXPECT_TRUE(form->failureText().isEmpty()) << form->failureText().toStdString();
    EXPECT_EQ(text("Label3"), "1.234.567,89");
}

TEST_F(Refresh, UnstorableReplyReachesTheErrorBoxAndResetsTheWait) {
    server.route(testing::balanceTarget("2019-3-15"),
                 Reply::json(R"({"success":true,"status":200,"count":1,"data":{"balancete":[)"
                             R"({"cd":"ARVELA","semCampo":1}]}})"));
    ui::ErrorRecorder errors;
    form->SpeedButton2->click();
    ASSERT_EQ(errors.messages().size(), 1);
    EXPECT_EQ(errors.messages()[0], "Field 'semCampo' not found");
    EXPECT_FALSE(form->lblAguarde->isVisibleTo(form.get()));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The board was not filled: it shows no figures, never a placeholder.
    EXPECT_EQ(text("Label3"), "");
    EXPECT_EQ(form->failureText(), "Falha ao atualizar os dados: Field 'semCampo' not found");
}

// Until the first load ends the board holds no balance: no figure, no live
// link (no underline, no hand cursor, out of the Tab order), and Imprimir and
// Lojas off, all saying why. Looked at as the form opens and again while the
// service holds the reply.
TEST(FirstLoad, NoFigureAndNothingToClickUntilTheFirstLoadEnds) {
    testing::ensureApplication();
    lumeto::testing::TestServer server;
    std::atomic<bool> holding = false;
    std::atomic<bool> released = false;
    const std::string balance = testing::balanceReply(twoStores());
    server.handle([&](const lumeto::testing::RecordedRequest& r) {
        if (r.target.find("/balancete/") == std::string::npos)
            return Reply::json(
                R"({"success":true,"status":200,"count":0,"data":{},"message":"ok"})");
        holding = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!released && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Reply::json(balance);
    });
    TFormPrincipal form;
    form.Connection().URL = server.url(testing::kBasePath);
    form.Connection().AuthPassword = "segredo";
    form.setDates(QDate(2019, 3, 15), QDate(2019, 3, 14), false);
    form.selectStore("arvela");
    form.show();

    const QString reason = QString::fromUtf8(kLoadingReason.data(), kLoadingReason.size());
    EXPECT_EQ(reason, "Carregando os dados do balancete…");
    const auto expectOff = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const auto& def : resources::boardLabels()) {
            const TLabel* l = form.boardLabel(def.name);
            using Kind = resources::LabelKind;
            if (def.kind == Kind::Figure || def.kind == Kind::Total ||
                def.kind == Kind::Percentage) {
                EXPECT_EQ(l->Caption(), "") << def.name;
            }
            if (def.click.empty())
                continue;
            EXPECT_FALSE(l->font().underline()) << def.name;
            EXPECT_EQ(l->cursor().shape(), Qt::ArrowCursor) << def.name;
            EXPECT_EQ(l->focusPolicy(), Qt::NoFocus) << def.name;
            EXPECT_EQ(l->toolTip(), reason) << def.name;
        }
        EXPECT_EQ(form.boardLabel("Label141")->Caption(), "");
        for (const QToolButton* button : {form.SpeedButton1, form.SpeedButton3}) {
            EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
            EXPECT_EQ(button->toolTip(), reason);
        }
    };
    expectOff("aberto");
    {
        // A link says why instead of opening a detail of zeros.
        ui::ErrorRecorder errors;
        QTest::keyClick(form.boardLabel("Label3"), Qt::Key_Return);
        EXPECT_EQ(errors.messages(), QStringList{reason});
        EXPECT_THROW(form.SpeedButton1Click(), std::runtime_error);
        EXPECT_EQ(form.preview(), nullptr);
    }

    bool looked = false;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!holding || looked)
            return;
        looked = true;
        expectOff("durante a carga");
        released = true;
    });
    during.start(10);
    form.dataUpdate();
    released = true;
    EXPECT_TRUE(looked) << "the board was never looked at while the reply was held";
    EXPECT_TRUE(server.requests().size() >= 2);
    for (const auto& r : server.requests())
        EXPECT_EQ(r.target.find("/detalhamento/"), std::string::npos) << r.target;

    // Once loaded the figures and everything to click come back.
    EXPECT_EQ(form.boardLabel("Label3")->Caption(), "1.234.567,89");
    EXPECT_TRUE(form.boardLabel("Label3")->font().underline());
    EXPECT_EQ(form.boardLabel("Label3")->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(form.boardLabel("Label3")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(form.SpeedButton1->isEnabled());
    EXPECT_EQ(form.SpeedButton1->toolTip(), "Imprimir balancete");
    EXPECT_TRUE(form.SpeedButton3->isEnabled());
}

TEST_F(Refresh, ToggleHidesAndShowsTheSideBar) {
    const int boardWidth = form->SC->width();
    form->btn->click();
    EXPECT_EQ(form->btn->text(), ">>");
    EXPECT_FALSE(form->Panel1->isVisibleTo(form.get()));
    EXPECT_GT(form->SC->width(), boardWidth);
    form->btnClick();
    EXPECT_EQ(form->btn->text(), "<<");
    EXPECT_TRUE(form->Panel1->isVisibleTo(form.get()));
    EXPECT_EQ(form->SC->width(), boardWidth);
}

TEST_F(Refresh, UserChangesRefreshButDatesSetFromCodeDoNot) {
    answer("2019-3-15", twoStores());
    form->setDates(QDate(2019, 3, 15), QDate(2019, 3, 14), false);
    EXPECT_TRUE(balanceRequests().empty());
    form->Dt2->checkBox()->click(); // the user checks the comparison
    EXPECT_EQ(balanceRequests().size(), 2u);
    form->Dt1->dateBox()->setFocus();
    QTest::keyClick(form->Dt1->dateBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form->Dt1->dateBox(), "1603"); // the day and the month, the year stays
    EXPECT_EQ(balanceRequests().size(), 2u) << "not while the date may still be typed";
    QTest::keyClicks(form->Dt1->dateBox(), "2019");
    QTest::keyClick(form->Dt1->dateBox(), Qt::Key_Return);
    EXPECT_EQ(balanceRequests().size(), 4u);
}

} // namespace
} // namespace lumeto::dashboard
