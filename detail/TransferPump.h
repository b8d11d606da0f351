#pragma once

#include "platform/http/HttpRequest.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

namespace lumeto::detail {

// Keeps the UI alive while a request runs, on the UI thread: given to the
// request as its observer, it lets pending events run from the first moment
// (the connection test and the wait for a connection too) and, for a large
// reply, shows how much has come. User input is held back meanwhile, so no
// handler (and no refresh) runs in the middle of the request, except Esc,
// which cancels it: the request then fails as a cancelled one, and so does
// every later request given the same pump.
class TransferPump : public QObject, public http::Observer {
public:
    using ShowText = std::function<void(const QString&)>;

    // Below this many bytes received no amount is shown.
    static constexpr std::int64_t kThreshold = 4 * 1024 * 1024;

    explicit TransferPump(ShowText show = {});
    TransferPump(const TransferPump&) = delete;
    TransferPump& operator=(const TransferPump&) = delete;

    bool cancelled() const { return cancelled_; }
    bool progress(std::int64_t received, std::int64_t expected) override;

    // "Aguarde... 12,5 MB de 223,0 MB recebidos (Esc cancela)"; expected -1 when unknown.
    static QString progressText(std::int64_t received, std::int64_t expected);
    // A wait text that tells how to cancel: "Aguarde... (Esc cancela)".
    static QString waitText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShowText show_;
    bool cancelled_ = false;
    bool pumping_ = false;
    std::chrono::steady_clock::time_point last_{};
};

} // namespace lumeto::detail
