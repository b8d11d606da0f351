/*
 * Runs a job on the calling thread behind a modal progress dialog, which is refreshed and checked
 * for cancelling each time the job reports.
 */
#include "platform/report/ProgressWork.h"

#include "platform/report/TableSheet.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace lumeto::reporting {

bool runWithProgress(QWidget* parent, const QString& label,
                     const std::function<void(const WorkProgress&)>& work) {
    QProgressDialog dialog(label, QStringLiteral("Cancelar"), 0, 1000, parent);
    dialog.setWindowTitle(QStringLiteral("Aguarde"));
    dialog.setWindowModality(Qt::WindowModal);
    // Small work is done before a window would flash.
    dialog.setMinimumDuration(400);
    // Reaching 1000 must not close or reset the dialog while the job is still running.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    try {
        work([&dialog](std::size_t done, std::size_t total) {
            // Scaled to thousandths: 3 of 8 shows 375.
            dialog.setValue(total ? static_cast<int>(done * 1000 / total) : 1000);
            QCoreApplication::processEvents();
            return !dialog.wasCanceled();
        });
    } catch (const WriteCancelled&) {
        // Any other exception passes on to the caller.
        return false;
    }
    return true;
}

} // namespace lumeto::reporting
