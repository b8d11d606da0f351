// A request the user gives up on, and a service that sends too slowly: both
// end in a few seconds with a reason, whatever the time-out allows.

#include "dashboard/UPrincipal.h"
#include "detail/UClique.h"
#include "tests/faults/RawServer.h"
#include "tests/support/QtApplication.h"
#include "tests/tools/lumeto/LumetoRun.h"
#include "velmora/Velmora.Connection.h"
#include "velmora/Velmora.DB.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using lumeto::testing::Peer;
using lumeto::testing::RawServer;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

constexpr const char* kBase = "/velmora/v2/dornave";
constexpr const char* kCancelled = "Operação cancelada pelo usuário";

// Esc pressed a little after the work began, wherever the focus is; the
// wait text of that moment is kept.
void pressEscSoon(QWidget* target, QString* waitText = nullptr, QLabel* label = nullptr) {
    QTimer::singleShot(300, target, [=] {
        if (waitText && label)
            *waitText = label->isVisible() ? label->text() : QString();
        QCoreApplication::postEvent(
            target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
}

TEST(EscFromTheFirstMoment, CancelsTheDashboardsConnectionTestAndLoad) {
    lumeto::testing::ensureApplication();
    RawServer server([](Peer& p) { p.hold(); }); // accepts and never answers
    lumeto::dashboard::TFormPrincipal form;
    form.Connection().URL = server.url(kBase);
    form.Connection().AuthPassword = "segredo";
    form.show();
    QString waitText;
    pressEscSoon(&form, &waitText, form.lblAguarde);
    const auto started = Clock::now();
    form.dataUpdate(); // the connection test waits three minutes for a byte
    // Well short of that, with room for a loaded machine.
    EXPECT_LT(Clock::now() - started, 30s);
    EXPECT_EQ(waitText, "Aguarde... Atualizando Dados... (Esc cancela)");
    EXPECT_EQ(form.failureText().toStdString(),
              std::string("Falha ao atualizar os dados: ") + kCancelled);
    EXPECT_FALSE(form.Connection().Connected());
    EXPECT_FALSE(form.lblAguarde->isVisible());
}

TEST(EscFromTheFirstMoment, CancelsTheDetailRequest) {
    lumeto::testing::ensureApplication();
    RawServer server([](Peer& p) { p.hold(); });
    velmora::TVelmoraConnection connection;
    auto db = std::make_unique<velmora::TDB>(server.url(kBase), "admin", "segredo", "Velmora");
    db->TimeOut = 600000;
    connection.SetDB(std::move(db));
    auto* window = new lumeto::detail::TfrmLocalizarPedido;
    window->show();
    pressEscSoon(window);
    const auto started = Clock::now();
    try {
        window->GetData("BalFaturamento", "arvela", "2019-3-01", "2019-3-15", &connection);
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  std::string("Falha ao consultar o serviço: ") + kCancelled);
    }
    EXPECT_LT(Clock::now() - started, 30s); // the request would wait ten minutes
    EXPECT_EQ(connection.DB()->LastOutcome().ClassName, "ECancelledError");
    delete window;
}

TEST(TricklingService, IsAbandonedWithinTheTimeOutWhateverTheSilenceRule) {
    const std::string reply = Peer::answer(
        200, R"({"success":true,"status":200,"count":1,"data":{"balancete":[{"cd":"ARVELA"}]}})");
    RawServer server([&](Peer& p) { p.trickle(reply, 1000ms); }); // one byte a second

    // The client alone: the silence never reaches the time-out, the pace does.
    velmora::TDB db(server.url(kBase), "admin", "segredo", "Velmora");
    db.TimeOut = 2000;
    std::string heard;
    db.OnError = [&](velmora::TDB&, const std::string& cls, const std::string& message) {
        heard = cls + ": " + message;
    };
    auto started = Clock::now();
    const auto got = db.Get("balancete/2018-10-1", true);
    // The whole reply takes two minutes at this pace; the bound leaves a loaded machine room.
    EXPECT_LT(Clock::now() - started, 30s);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->isEmptyObject());
    EXPECT_THAT(heard, HasSubstr("ETimeoutError: Não foi possível ler a resposta de 127.0.0.1"));
    EXPECT_EQ(db.LastOutcome().ClassName, "ETimeoutError");

    // The tool, as a script would run it.
    lumeto::testing::LumetoEnv env;
    env.vars["VELMORA_PASSWORD"] = "segredo";
    started = Clock::now();
    const auto run = lumeto::testing::runLumeto(
        {"get", "balancete/2018-10-1", "--url", server.url(kBase), "--timeout", "2000"}, env);
    EXPECT_LT(Clock::now() - started, 30s);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "{}\n");
    EXPECT_THAT(run.err, HasSubstr("o serviço está enviando dados lento demais"));
}

} // namespace
