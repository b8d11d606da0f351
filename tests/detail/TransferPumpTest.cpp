#include "detail/TransferPump.h"

#include "velmora/Velmora.DB.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace lumeto::detail {
namespace {

// Kept to the end of the process: Qt must not be torn down with the statics.
QApplication& app() {
    static int argc = 1;
    static char name[] = "transfer_pump_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

TEST(TransferPump, ShowsProgressOnlyForLargeRepliesAndHoldsInputBackButEsc) {
    app();
    velmora::TDB db("http://127.0.0.1:1", "u", "p", "r");
    QStringList shown;
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    {
        TransferPump pump(db, [&](const QString& text) { shown << text; });
        EXPECT_TRUE(db.OnProgress(1024, -1));
        EXPECT_TRUE(shown.isEmpty()); // small replies run as before

        // A click queued while the reply arrives must not run its handler.
        QCoreApplication::postEvent(
            &button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
        QCoreApplication::postEvent(
            &button, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
        EXPECT_TRUE(db.OnProgress(5 * 1024 * 1024, 10 * 1024 * 1024));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.front(),
                  QStringLiteral("Aguarde... 5,0 MB de 10,0 MB recebidos (Esc cancela)"));
        EXPECT_EQ(clicks, 0);

        QCoreApplication::postEvent(
            &button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        EXPECT_FALSE(db.OnProgress(6 * 1024 * 1024, -1)); // cancels the transfer
        EXPECT_TRUE(pump.cancelled());
    }
    EXPECT_FALSE(db.OnProgress); // the client's own hook is back
}

} // namespace
} // namespace lumeto::detail
