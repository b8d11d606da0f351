#pragma once

#include <QMainWindow>

#include <cstdint>

class QLabel;

namespace krv {

class ModuleLibrary;

// The host's main window: the "Módulos" menu lists the module under its
// category, and the central area is the parent window the module opens in.
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HostWindow(const ModuleLibrary& module, QWidget* parent = nullptr);

    // The central area handed to CallProc as the parent window.
    QWidget* area() const { return area_; }

    // Opens the module in the central area with a new token, closing the one
    // open there first.
    void openModule();
    // Closes what the module opened in the central area.
    void closeModule();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showLibState(bool open, std::int32_t token);

    const ModuleLibrary& module_;
    QWidget* area_ = nullptr;
    QLabel* state_ = nullptr;
    std::int32_t nextToken_ = 1;
};

} // namespace krv
