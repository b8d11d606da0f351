#pragma once

#include <QString>

#include <cstddef>
#include <functional>

class QWidget;

namespace lumeto::reporting {

// Told the rows or pages done so far of all; returning false asks the work to
// stop, which it does by throwing WriteCancelled.
using WorkProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Runs work with a modal progress window over parent that shows `label`;
// work reports what it has done of all and learns whether to go on. Esc or
// "Cancelar" stops it. False when cancelled.
bool runWithProgress(QWidget* parent, const QString& label,
                     const std::function<void(const WorkProgress&)>& work);

} // namespace lumeto::reporting
