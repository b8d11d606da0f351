// What the module needs from the operating system around the host: the
// host's own exports, the size of a foreign parent window and the life of that
// window. HostLinux.cpp and HostWin32.cpp each give one form of it.
#pragma once

#include <QSize>
#include <QWindow>

#include <cstdint>

class QWidget;

namespace lumeto::module {

// Calls the host executable's export of that name with the token; every failure
// (no handle, no such export, a fault in the host's function) is swallowed.
void callHost(const char* name, std::int32_t token) noexcept;

// The client size of a foreign window, or an empty size when nobody knows it.
QSize foreignClientSize(const QWindow& foreign);

// Before the module makes a QApplication of its own: where Qt's plug-ins are.
void prepareApplication();

// Closes and frees form when the foreign window it is embedded in goes away.
void followForeignParent(QWidget* form, WId parent);

} // namespace lumeto::module
