#pragma once

#include "platform/ui/ErrorGuard.h"

#include <QStringList>

namespace lumeto::ui {

// Collects the messages a handler's guard would show, instead of showing
// them, while it lives.
class ErrorRecorder {
public:
    ErrorRecorder() {
        setErrorSink([this](QWidget*, const QString& message) { messages_.append(message); });
    }
    ~ErrorRecorder() { setErrorSink({}); }
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;

    const QStringList& messages() const { return messages_; }
    void clear() { messages_.clear(); }

private:
    QStringList messages_;
};

} // namespace lumeto::ui
