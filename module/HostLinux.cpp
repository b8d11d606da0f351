// The host's surroundings on Linux: its exports through dlopen of the running
// executable, and a foreign parent's size from the X server.
#include "module/HostPlatform.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace lumeto::module {

namespace {

struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};
using LibraryHandle = std::unique_ptr<void, LibraryCloser>;

std::string executablePath() {
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || std::size_t(n) >= path.size())
        return {};
    path.resize(std::size_t(n));
    return path;
}

// The executable as a library handle. glibc refuses to open the running
// program by its path; the null name is its handle then. RTLD_NOLOAD keeps a
// second copy from ever being mapped.
LibraryHandle openExecutable() {
    const std::string path = executablePath();
    if (!path.empty())
        if (void* h = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD))
            return LibraryHandle(h);
    return LibraryHandle(dlopen(nullptr, RTLD_LAZY));
}

// dlsym also searches the handle's dependencies: take only what the
// executable itself defines.
bool definedBy(void* handle, void* symbol) {
    Dl_info info;
    link_map* owner = nullptr;
    link_map* self = nullptr;
    if (dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0)
        return false;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &self) != 0)
        return false;
    return owner != nullptr && owner == self;
}

} // namespace

void callHost(const char* name, std::int32_t token) noexcept {
    try {
        const LibraryHandle host = openExecutable();
        if (!host)
            return;
        void* symbol = dlsym(host.get(), name);
        if (symbol == nullptr || !definedBy(host.get(), symbol))
            return;
        reinterpret_cast<void (*)(std::int32_t)>(symbol)(token);
    } catch (...) {
    }
}

// Qt's X11 wrapper of a foreign window knows no geometry, so the server is asked.
QSize foreignClientSize(const QWindow& foreign) {
    if (!foreign.geometry().isEmpty())
        return foreign.geometry().size();
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* c = x11->connection();
        const auto cookie = xcb_get_geometry(c, xcb_drawable_t(foreign.winId()));
        const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
            xcb_get_geometry_reply(c, cookie, nullptr), &std::free);
        if (reply && reply->width > 0 && reply->height > 0)
            return QSize(reply->width, reply->height);
    }
    return {};
}

void prepareApplication() {}

// X11 reparents the child to the root window when its parent goes; the host's
// own close of the module's widget is how a Linux host ends it.
void followForeignParent(QWidget*, WId, std::function<void()>) {}

} // namespace lumeto::module
