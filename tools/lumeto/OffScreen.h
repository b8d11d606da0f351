#pragma once

#include <memory>

class QApplication;
class QGuiApplication;

namespace lumeto::cli {

// The Qt application a command needs only for what it draws, off screen
// unless the caller picked a display (a screenshot under Xvfb). The board,
// drill, detail and export commands themselves need none.

// For widgets (a --screenshot): the module's display name, Qt's own texts in
// Portuguese, and a handler's error written to standard error, for as long
// as it lives.
class WidgetApplication {
public:
    WidgetApplication();
    ~WidgetApplication();
    WidgetApplication(const WidgetApplication&) = delete;
    WidgetApplication& operator=(const WidgetApplication&) = delete;

private:
    std::unique_ptr<QApplication> app_;
};

// For painting without widgets (the PDF and JPEG exports).
std::unique_ptr<QGuiApplication> paintApplication();

} // namespace lumeto::cli
