/*
 * Sets a dialog's flags, font and palette in place, and builds a matching hint label that only
 * shows text and handles no key.
 */
#include "detail/WindowLook.h"

#include "platform/ui/DesignFonts.h"

#include <QDialog>
#include <QLabel>

namespace lumeto::detail {

void applyDetailLook(QDialog& window) {
    // Replaces all earlier flags and hides a visible window, so this belongs before show.
    window.setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The window must come from new, since closing deletes it.
    window.setAttribute(Qt::WA_DeleteOnClose);
    ui::ensureDesignFonts();
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    window.setFont(tahoma);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, Qt::white);
    window.setPalette(pal);
    window.setAutoFillBackground(true);
}

QLabel* escapeHint(QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("Tecle ESC para retornar "), parent);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(8);
    label->setFont(arial);
    // Changing a copy keeps the label's other colours.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(255, 127, 128));
    label->setPalette(pal);
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return label;
}

} // namespace lumeto::detail
