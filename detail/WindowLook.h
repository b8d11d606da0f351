#pragma once

class QDialog;
class QLabel;
class QWidget;

namespace lumeto::detail {

// The detail window's look, for it and the windows that look like it: a tool
// window with a title and a close button that frees itself when closed,
// Tahoma 8 on white.
void applyDetailLook(QDialog& window);

// "Tecle ESC para retornar " in Arial 8, pale red, as the detail window's strip shows it.
QLabel* escapeHint(QWidget* parent);

} // namespace lumeto::detail
