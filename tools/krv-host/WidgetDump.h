#pragma once

// What the host's windows show, written as JSON for the window journeys: they
// drive krv-host with real X input and read back here what no X tool can see
// (a label's text, its tooltip, whether it fits where it is drawn).

#include <QString>

namespace krv {

// Writes the dump to `path` atomically; false when it could not be written.
bool writeWidgetDump(const QString& path);

#ifndef _WIN32
// With KRV_HOST_DUMP set, SIGUSR1 writes the dump to that file; a first dump is
// written at once, from when on the signal is handled.
void installWidgetDumpSignal();
#endif

} // namespace krv
