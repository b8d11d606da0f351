#pragma once

// What a test host needs around the built module: the library opened with
// dlopen, a stand-in data service on 127.0.0.N:8002, the site's INI and
// password files, and readers of the opened dashboard through plain Qt types
// (the module's own classes are hidden inside it).

#include "tests/support/QtApplication.h"
#include "tests/support/TempDir.h"
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include <httplib.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lumeto::module::testing {

using ::lumeto::testing::ensureApplication;

// The six entry points of the built Lumeto_Win.so.
struct Module {
    void (*CallProc)(const char16_t*, std::uintptr_t, std::int32_t, std::int32_t, const char16_t*,
                     const char16_t*, const char16_t*, const char16_t*);
    void (*Description)(char16_t**);
    void (*Category)(char16_t**);
    std::int32_t (*SelectIcon)();
    std::int32_t (*CategoryIcon)();
    void (*NewPosition)();

    static const Module& get() {
        static const Module m = [] {
            void* h = dlopen(LUMETO_WIN_PATH, RTLD_NOW | RTLD_LOCAL);
            if (!h)
                throw std::runtime_error(std::string("dlopen: ") + dlerror());
            auto need = [h](const char* name) {
                void* s = dlsym(h, name);
                if (!s)
                    throw std::runtime_error(std::string("no export ") + name);
                return s;
            };
            Module r{};
            r.CallProc = reinterpret_cast<decltype(r.CallProc)>(need("CallProc"));
            r.Description = reinterpret_cast<decltype(r.Description)>(need("Description"));
            r.Category = reinterpret_cast<decltype(r.Category)>(need("Category"));
            r.SelectIcon = reinterpret_cast<decltype(r.SelectIcon)>(need("SelectIcon"));
            r.CategoryIcon = reinterpret_cast<decltype(r.CategoryIcon)>(need("CategoryIcon"));
            r.NewPosition = reinterpret_cast<decltype(r.NewPosition)>(need("NewPosition"));
            return r;
        }();
        return m;
    }
};

// A balance reply: one record per store code, told apart by their date.
inline std::string balanceReply(const std::vector<std::pair<std::string, std::string>>& stores) {
    std::string rows;
    int id = 1;
    for (const auto& [cd, data] : stores)
        rows += std::string(rows.empty() ? "" : ",") + "{\"id\":" + std::to_string(id++) +
                ",\"cd\":\"" + cd + "\",\"data\":\"" + data + "\",\"hora\":\"06:05:09\"}";
    return R"({"success":true,"status":200,"count":)" + std::to_string(stores.size()) +
           R"(,"data":{"balancete":[)" + rows + "]}}";
}

// The data service on host:8002. It answers the connection test and every
// balance date with three stores' records, and notes for each request what
// the probe said when it arrived.
class ServiceStub {
public:
    struct Seen {
        std::string target;
        int probe;
    };

    ServiceStub(std::string host, std::function<int()> probe)
        : host_(std::move(host)), probe_(std::move(probe)) {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                seen_.push_back({req.path, probe_()});
            }
            if (req.path.find("/balancete/") != std::string::npos)
                res.set_content(balanceReply({{"ARVELA", "01/03/2019"},
                                              {"PELVANO", "02/03/2019"},
                                              {"TREVANE", "03/03/2019"}}),
                                "application/json");
            else
                res.set_content(R"({"success":true,"status":200,"count":0,"data":{}})",
                                "application/json");
        });
        if (!server_.bind_to_port(host_.c_str(), 8002))
            throw std::runtime_error("cannot bind " + host_ + ":8002");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Bound already: a request that comes early waits in the backlog.
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~ServiceStub() {
        server_.stop();
        thread_.join();
    }
    ServiceStub(const ServiceStub&) = delete;
    ServiceStub& operator=(const ServiceStub&) = delete;

    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::vector<std::string> balanceTargets() const {
        std::vector<std::string> out;
        for (const auto& s : seen())
            if (s.target.find("/balancete/") != std::string::npos)
                out.push_back(s.target);
        return out;
    }

private:
    std::string host_;
    std::function<int()> probe_;
    httplib::Server server_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

// A KRV.ini and an owner-only password file in a fresh directory, named by
// KRV_INI for as long as it lives; no environment override gets in the way.
class SiteFiles {
public:
    SiteFiles(const std::string& host, const std::string& storeDefault,
              std::filesystem::perms passwordPerms = std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_write) {
        const auto& dir = temp_.path();
        const auto password = dir / "senha";
        std::ofstream(password) << "0123456789abcdef0123456789abcdef\n";
        std::filesystem::permissions(password, passwordPerms);
        ini_ = dir / "KRV.ini";
        std::ofstream(ini_) << "[General]\nURLBase=http://" << host
                            << ":9443/outra/rota\nStoreDefault=" << storeDefault
                            << "\n[Lumeto_Win]\nPasswordFile=" << password.string() << "\n";
        ::setenv("KRV_INI", ini_.c_str(), 1);
        for (const char* v : {"VELMORA_PASSWORD", "LUMETO_PASSWORD_FILE", "LUMETO_DEFAULT_HOST",
                              "LUMETO_USER", "LUMETO_REALM", "LUMETO_STORED_HOST"})
            ::unsetenv(v);
    }
    ~SiteFiles() { ::unsetenv("KRV_INI"); }
    SiteFiles(const SiteFiles&) = delete;
    SiteFiles& operator=(const SiteFiles&) = delete;

private:
    lumeto::testing::TempDir temp_{"module"};
    std::filesystem::path ini_;
};

// The dashboard the module opened inside parent (its only direct child).
inline QWidget* dashboardIn(QWidget& parent) {
    const auto children = parent.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return children.size() == 1 ? children.front() : nullptr;
}

inline QDate pickerDate(QWidget& form, const char* picker) {
    auto* p = form.findChild<QWidget*>(QString::fromLatin1(picker));
    // The module has its own copy of the box's class: read the text it shows.
    auto* edit = p ? p->findChild<QLineEdit*>(QStringLiteral("dateBox")) : nullptr;
    return edit ? QDate::fromString(edit->text(), QStringLiteral("dd/MM/yyyy")) : QDate();
}

inline std::optional<bool> pickerChecked(QWidget& form, const char* picker) {
    auto* p = form.findChild<QWidget*>(QString::fromLatin1(picker));
    auto* check = p ? p->findChild<QCheckBox*>() : nullptr;
    return check ? std::optional<bool>(check->isChecked()) : std::nullopt;
}

// The caption of the checked store in eLojas; empty when none is.
inline QString selectedStore(QWidget& form) {
    auto* group = form.findChild<QGroupBox*>(QStringLiteral("eLojas"));
    if (!group)
        return QStringLiteral("<no eLojas>");
    for (auto* b : group->findChildren<QRadioButton*>())
        if (b->isChecked())
            return b->text();
    return QString();
}

} // namespace lumeto::module::testing
