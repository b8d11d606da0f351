#include "detail/TransferPump.h"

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

void postKey(QObject* to, int key, const QString& text = {}) {
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

TEST(TransferPump, PumpsFromTheStartShowsLargeRepliesAndHoldsInputBackButEsc) {
    app();
    QStringList shown;
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    TransferPump pump([&](const QString& text) { shown << text; });
    http::Observer& observer = pump;

    // Nothing received yet: events run, a click does not, no amount is shown.
    postKey(&button, Qt::Key_Space, " ");
    EXPECT_TRUE(observer.progress(0, -1));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(clicks, 0);

    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_TRUE(observer.progress(5 * 1024 * 1024, 10 * 1024 * 1024));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front(),
              QStringLiteral("Aguarde... 5,0 MB de 10,0 MB recebidos (Esc cancela)"));
    EXPECT_EQ(clicks, 0);

    postKey(&button, Qt::Key_Escape);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_FALSE(observer.progress(6 * 1024 * 1024, -1)); // cancels the transfer
    EXPECT_TRUE(pump.cancelled());
    EXPECT_FALSE(observer.progress(0, -1)); // and every later request of the same work
    EXPECT_EQ(TransferPump::waitText("Aguarde..."), "Aguarde... (Esc cancela)");
}

} // namespace
} // namespace lumeto::detail
