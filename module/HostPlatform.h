// What the module needs from the operating system around the host: the
// host's own exports, the size of a foreign parent window and the life of that
// window. HostLinux.cpp and HostWin32.cpp each give one form of it.
#pragma once

#include <QSize>
#include <QWindow>

#include <cstdint>
#include <functional>

class QWidget;

namespace lumeto::module {

// Calls the host executable's export of that name with the token; every failure
// (no handle, no such export, a fault in the host's function) is swallowed.
void callHost(const char* name, std::int32_t token) noexcept;

// The client size of a foreign window, or an empty size when nobody knows it.
QSize foreignClientSize(const QWindow& foreign);

// Before the module makes a QApplication of its own: where Qt's plug-ins are.
void prepareApplication();

// When the foreign window form is embedded in goes away: every other window
// of the module closes (ending its modal loop, native dialogs included) and
// gone runs, which closes and frees form.
void followForeignParent(QWidget* form, WId parent, std::function<void()> gone);

} // namespace lumeto::module
