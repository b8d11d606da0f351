#pragma once

#include "platform/http/HttpRequest.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

namespace velmora {
class TDB;
}

namespace lumeto::detail {

// Keeps the UI alive while a large reply arrives, on the UI thread: from the
// transfer's progress callback it shows how much has come and lets pending
// events run. User input is held back meanwhile, so no handler (and no
// refresh) runs in the middle of the request, except Esc, which cancels the
// transfer: the request then fails as a cancelled one. Hooked on the client
// for as long as it lives.
class TransferPump : public QObject {
public:
    using ShowText = std::function<void(const QString&)>;

    // Below this many bytes received nothing is shown or pumped.
    static constexpr std::int64_t kThreshold = 4 * 1024 * 1024;

    TransferPump(velmora::TDB& db, ShowText show);
    ~TransferPump() override;
    TransferPump(const TransferPump&) = delete;
    TransferPump& operator=(const TransferPump&) = delete;

    bool cancelled() const { return cancelled_; }

    // "Aguarde... 12,5 MB de 223,0 MB recebidos (Esc cancela)"; expected -1 when unknown.
    static QString progressText(std::int64_t received, std::int64_t expected);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onProgress(std::int64_t received, std::int64_t expected);

    velmora::TDB& db_;
    http::Progress previous_;
    ShowText show_;
    bool cancelled_ = false;
    bool pumping_ = false;
    std::chrono::steady_clock::time_point last_{};
};

} // namespace lumeto::detail
