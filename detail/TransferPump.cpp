/*
 * Runs pending events from inside a request's progress calls, at most ten times a second, and
 * turns Esc into a cancel. progress shows the amount received, installs the pump as an
 * application-wide event filter for one processEvents pass, and returns false once eventFilter has
 * seen Esc, which is how the request learns of it.
 */
#include "detail/TransferPump.h"

#include "platform/format/FormatSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include <cstdio>

namespace lumeto::detail {

namespace {

constexpr auto kPumpEvery = std::chrono::milliseconds(100);

QString megabytes(std::int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
    QString s = QString::fromLatin1(text);
    // snprintf is expected to write a point, which becomes the separator of the current settings:
    // 13107200 bytes give "12,5 MB" with a comma.
    s.replace(QLatin1Char('.'), QLatin1Char(FormatSettings::current().decimalSeparator));
    return s + QStringLiteral(" MB");
}

bool isUserInput(QEvent::Type t) {
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

TransferPump::TransferPump(ShowText show) : show_(std::move(show)) {}

QString TransferPump::progressText(std::int64_t received, std::int64_t expected) {
    QString text = QStringLiteral("Aguarde... ") + megabytes(received);
    if (expected > 0)
        text += QStringLiteral(" de ") + megabytes(expected);
    return text + QStringLiteral(" recebidos (Esc cancela)");
}

QString TransferPump::waitText(const QString& text) {
    return text + QStringLiteral(" (Esc cancela)");
}

bool TransferPump::progress(std::int64_t received, std::int64_t expected) {
    // Never reset, so a pump that was cancelled refuses every later call at once.
    if (cancelled_)
        return false;
    // Events run below may call progress again; the flag keeps that from nesting a second pass.
    if (pumping_ || !QCoreApplication::instance())
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kPumpEvery)
        return true;
    last_ = now;
    if (show_ && received >= kThreshold)
        show_(progressText(received, expected));
    // Paints and other pending events run; input is held by the filter,
    // and let go however the pass ends.
    struct Hold {
        TransferPump& pump;
        explicit Hold(TransferPump& p) : pump(p) {
            pump.pumping_ = true;
            // Installed on the application, the filter sees the events of every window.
            QCoreApplication::instance()->installEventFilter(&pump);
        }
        ~Hold() {
            QCoreApplication::instance()->removeEventFilter(&pump);
            pump.pumping_ = false;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    } hold(*this);
    QCoreApplication::processEvents();
    return !cancelled_;
}

bool TransferPump::eventFilter(QObject* watched, QEvent* event) {
    if (!isUserInput(event->type()))
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        cancelled_ = true;
    // A close event starts out accepted, so swallowing it alone would still let the window close.
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}

} // namespace lumeto::detail
