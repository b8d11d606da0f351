#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace lumeto::ui {

// Where a failure inside an event handler ends up: by default the standard
// error box, a critical QMessageBox with the message.
using ErrorSink = std::function<void(QWidget* parent, const QString& message)>;

// Replaces the sink; an empty one restores the message box.
void setErrorSink(ErrorSink sink);

// Shows the message through the current sink; the standard box offers the
// details (the whole text of a message cut short), when they say more.
void showError(QWidget* parent, const QString& message, const QString& details = {});

// The message of the exception in flight, for use inside a catch block.
QString currentExceptionMessage();
// Its details (text::DetailedError), empty for other failures.
QString currentExceptionDetails();

// Counts a handler running on this thread while it lives. A handler may
// pass through an event loop, where the window it belongs to can be told to
// go: that window is freed only once none runs.
class HandlerScope {
public:
    HandlerScope() noexcept;
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};
int runningHandlers() noexcept;

// Runs fn; Qt must never see an exception leave a handler, so one that escapes
// is shown through the sink and swallowed. True when fn returned normally.
template <class F> bool guard(QWidget* parent, F&& fn) noexcept {
    const HandlerScope running;
    try {
        std::forward<F>(fn)();
        return true;
    } catch (...) {
        try {
            showError(parent, currentExceptionMessage(), currentExceptionDetails());
        } catch (...) {
        }
        return false;
    }
}

// A slot that runs fn under the guard: connect(b, &QPushButton::clicked, guarded(this, ...)).
template <class F> auto guarded(QWidget* parent, F fn) {
    return [parent, fn = std::move(fn)](auto&&...) { guard(parent, fn); };
}

} // namespace lumeto::ui
