#pragma once

namespace lumeto::ui {

// Qt's own diagnostic lines ("qt.gui.imageio.jpeg: Bogus message code 0",
// "QStandardPaths: ...") are for developers: a program of ours drops them so
// that the user's terminal holds only the product's messages. Setting
// LUMETO_QT_MESSAGES=1 keeps them. Fatal messages always go through.
void quietQtMessages();

} // namespace lumeto::ui
