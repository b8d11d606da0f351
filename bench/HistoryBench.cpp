// A year of one figure, as the history window loads it, against the demo
// service in this process with a latency on every request:
//   bench_history [DAYS [LATENCY_MS]]
// runs a cold load (a record store of its own, empty) and then a warm one
// (the same record store), and prints per run the time, the requests sent and the
// balance requests for dates older than the recent window, then each goal
// "atingida" or by how much it was missed. The range ends today, so the recent
// days are the ones a record store fetches again.

#include "board/BoardData.h"
#include "board/FigureHistory.h"
#include "board/RecordStore.h"
#include "platform/format/FormatSettings.h"
#include "tools/velmora-demo/DemoServer.h"
#include "velmora/Velmora.Connection.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

#include <unistd.h>

namespace {

using namespace lumeto;
using Steady = std::chrono::steady_clock;

constexpr const char* kPassword = "0123456789abcdef0123456789abcdef";
// Dates the service may still recompute: fetched again even when stored.
constexpr int kRecentDays = dashboard::RecordStore::kRecentDays;

// The demo's log, whole lines, read while it serves.
class LogLines : public std::streambuf {
public:
    std::string text() {
        std::lock_guard lock(mutex_);
        return text_;
    }

protected:
    int overflow(int c) override {
        if (c != EOF) {
            std::lock_guard lock(mutex_);
            text_ += char(c);
        }
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::lock_guard lock(mutex_);
        text_.append(s, std::size_t(n));
        return n;
    }

private:
    std::mutex mutex_;
    std::string text_;
};

struct Sent {
    std::size_t requests = 0;
    std::size_t balances = 0;
    std::size_t old = 0; // balances of dates before the recent window
};

// The requests of the log after `from` characters.
Sent sentSince(const std::string& log, std::size_t from, DateDays today) {
    Sent sent;
    const std::string route = "/balancete/";
    std::size_t at = from;
    while (at < log.size()) {
        const std::size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? log.size() : end + 1;
        if (line.find(" GET ") == std::string::npos)
            continue;
        ++sent.requests;
        const std::size_t r = line.find(route);
        if (r == std::string::npos)
            continue;
        ++sent.balances;
        int y = 0, m = 0, d = 0;
        if (std::sscanf(line.c_str() + r + route.size(), "%d-%d-%d", &y, &m, &d) == 3 &&
            daysFromCivil(y, m, d) <= today - kRecentDays)
            ++sent.old;
    }
    return sent;
}

std::string verdict(double value, double goal) {
    if (value <= goal)
        return "atingida";
    char out[96];
    std::snprintf(out, sizeof out, "NÃO atingida: %.3f s a mais (%.0f%% acima)", value - goal,
                  (value / goal - 1) * 100);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const int days = argc > 1 ? std::atoi(argv[1]) : 365;
    const int latency = argc > 2 ? std::atoi(argv[2]) : 20;
    if (days < 1 || latency < 0) {
        std::cerr << "uso: bench_history [DIAS [LATENCIA_MS]]\n";
        return 2;
    }
    // A record store of its own: the cold run finds nothing stored.
    const std::filesystem::path cache =
        std::filesystem::temp_directory_path() / ("bench-history-" + std::to_string(::getpid()));
    std::filesystem::create_directories(cache);
    ::setenv("LUMETO_RECORD_STORE", cache.c_str(), 1);

    LogLines lines;
    std::ostream log(&lines);
    demo::ServerOptions options;
    options.port = 0;
    options.credentials = {"admin", kPassword, "Velmora"};
    options.latencyMs = latency;
    demo::DemoServer server(options, &log);
    const int port = server.start();

    const auto figure = dashboard::historyFigure("Label106");
    const DateParts now = lumeto::Clock::now();
    const DateDays today = daysFromCivil(now.year, now.month, now.day);
    dashboard::HistoryOptions how;
    const int atOnce = how.concurrency;

    double seconds[2] = {0, 0};
    Sent sent[2];
    for (int run = 0; run < 2; ++run) {
        // A fresh controller each run, as each window opens on the form's.
        dashboard::BoardData data;
        data.connection().URL =
            "http://127.0.0.1:" + std::to_string(port) + std::string(demo::kBasePath);
        data.connection().AuthPassword = kPassword;
        // The form's connection was tested when the board opened.
        data.connection().SetConnected(true);
        const std::size_t from = lines.text().size();
        const auto start = Steady::now();
        const dashboard::FigureHistory h = dashboard::fetchHistory(
            *figure, today - days + 1, today, dashboard::boardLoaders(data, *figure), how);
        seconds[run] = std::chrono::duration<double>(Steady::now() - start).count();
        sent[run] = sentSince(lines.text(), from, today);
        std::size_t gaps = 0;
        for (const auto& g : h.missing)
            gaps += g.store == dashboard::HistoryGap::kEveryStore ? 1 : 0;
        std::printf("histórico %s, %d dias: %.3f s, %zu requisições (%zu de balancete), %zu de "
                    "datas com mais de %d dias, %zu dias com falha\n",
                    run == 0 ? "frio  " : "quente", days, seconds[run], sent[run].requests,
                    sent[run].balances, sent[run].old, kRecentDays, gaps);
    }
    server.stop();
    std::filesystem::remove_all(cache);

    const double coldGoal = 2.0 * days * latency / 1000.0 / atOnce;
    std::printf("meta frio: até 2x de %d x %d ms / %d de cada vez = %.3f s: %s\n", days, latency,
                atOnce, coldGoal, verdict(seconds[0], coldGoal).c_str());
    std::printf("meta quente: menos de 0.200 s: %s\n", verdict(seconds[1], 0.2).c_str());
    const std::string old = sent[1].old == 0 ? std::string("atingida")
                                             : "NÃO atingida: " + std::to_string(sent[1].old) +
                                                   " requisições de datas antigas";
    std::printf("meta quente: nenhuma requisição de data com mais de %d dias: %s\n", kRecentDays,
                old.c_str());
    return 0;
}
