// The module's entry points and its callbacks into the host, all in one file so
// that a Windows build can wrap them in thunks of the host's convention.

#include "module/Lumeto_Win.h"
#include "module/HostPlatform.h"

#include "dashboard/UPrincipal.h"
#include "platform/ui/DesignFonts.h"
#include "platform/ui/ErrorGuard.h"
#include "platform/ui/QtTranslations.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#ifndef LUMETO_FILE_VERSION
#define LUMETO_FILE_VERSION "0.0.0.0"
#endif
#ifndef LUMETO_PRODUCT_VERSION
#define LUMETO_PRODUCT_VERSION "0.0.0.0"
#endif

namespace {

using lumeto::dashboard::TFormPrincipal;
namespace ui = lumeto::ui;

// The version record, kept in a section of its own so that tools read it
// without loading the library.
[[gnu::used, gnu::section(".lumeto_version")]] const char kVersionRecord[] =
    "FileVersion=" LUMETO_FILE_VERSION "\n"
    "ProductVersion=" LUMETO_PRODUCT_VERSION "\n"
    "FileDescription=Lumeto_Win\n"
    "ProductName=Lumeto_Win\n"
    "OriginalFilename=Lumeto_Win.dll\n";

// ------------------------------------------------------------- host callbacks

using lumeto::module::callHost;

void hostSetLibOpen(std::int32_t token) noexcept {
    callHost("SetLibOpen", token);
}

void hostResetLibOpen(std::int32_t token) noexcept {
    callHost("ResetLibOpen", token);
}

// ------------------------------------------------------------- the dashboard

// The dashboard as the module opens it: it frees itself on close and tells
// the host once, with the token of its own opening.
class ModuleForm final : public TFormPrincipal {
public:
    ModuleForm(QWidget* parent, std::int32_t token) : TFormPrincipal(parent), token_(token) {
        setAttribute(Qt::WA_DeleteOnClose);
        // A widget emits destroyed before it deletes its children.
        if (parent)
            connect(parent, &QObject::destroyed, this, &ModuleForm::parentGone);
    }

    // Closed already, and freed once the event loop comes round.
    bool closed() const { return told_; }

    // The foreign window the form is embedded in is going away (Windows):
    // the form leaves it before its native window would go with it, tells the
    // host and is freed, at once when nothing of the module runs, else once
    // the running handlers (whose modal loops are ending) have returned.
    void hostWindowGone() {
        if (ui::runningHandlers() == 0) {
            close();
            tellHost();
            delete this;
            return;
        }
        setAttribute(Qt::WA_DeleteOnClose, false);
        hide();
        if (QWindow* handle = windowHandle())
            handle->setParent(nullptr);
        close();
        tellHost();
        freeWhenIdle();
    }

protected:
    // FormClose
    void closeEvent(QCloseEvent* event) override {
        TFormPrincipal::closeEvent(event);
        if (event->isAccepted())
            tellHost();
    }

private:
    // The host destroyed the window the dashboard lives in: it closes as if
    // the user closed it. With nothing of the module running the parent
    // deletes it now; under a running opening or handler (which may be
    // passing through an event loop) it leaves the parent and is freed once
    // none runs.
    void parentGone() {
        if (ui::runningHandlers() == 0) {
            close();
            tellHost();
            return;
        }
        setAttribute(Qt::WA_DeleteOnClose, false);
        close();
        hide();
        setParent(nullptr);
        // A request in progress holds close events back; this close is no
        // one's to refuse.
        tellHost();
        freeWhenIdle();
    }

    void tellHost() {
        if (told_)
            return;
        told_ = true;
        hostResetLibOpen(token_);
    }

    void freeWhenIdle() {
        if (ui::runningHandlers() == 0)
            deleteLater();
        else
            QTimer::singleShot(10, this, &ModuleForm::freeWhenIdle);
    }

    std::int32_t token_;
    bool told_ = false;
};

// Module-wide state of the last opening.
QPointer<QWidget> g_window;
std::int32_t g_token = 0;

QString text(const char16_t* s) {
    return s ? QString::fromUtf16(s) : QString();
}

char16_t* newText(std::u16string_view s) {
    auto* p = static_cast<char16_t*>(std::malloc((s.size() + 1) * sizeof(char16_t)));
    if (p) {
        std::memcpy(p, s.data(), s.size() * sizeof(char16_t));
        p[s.size()] = u'\0';
    }
    return p;
}

void replaceResult(char16_t** result, std::u16string_view s) {
    if (!result)
        return;
    std::free(*result);
    *result = newText(s);
}

// The host's QApplication; one of the module's own when the host has none.
// nullptr when the host runs a QCoreApplication, where no window can exist.
QApplication* application() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    if (QCoreApplication::instance())
        return nullptr;
    lumeto::module::prepareApplication();
    static int argc = 1;
    static char name[] = "Lumeto_Win";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv); // lives as long as the process
}

// A borderless child of ParentWindow: a widget of this process when the id is
// one, else the foreign window embedded; a window of its own for 0.
ModuleForm* createForm(std::uintptr_t parentWindow, std::int32_t token) {
    const auto id = static_cast<WId>(parentWindow);
    QWidget* parent = id ? QWidget::find(id) : nullptr;
    auto* form = new ModuleForm(parent, token);
    if (parent || !id) {
        if (!parent)
            form->setWindowFlag(Qt::FramelessWindowHint);
        return form;
    }
    form->setWindowFlag(Qt::FramelessWindowHint);
    QWindow* foreign = QWindow::fromWinId(id);
    if (foreign) {
        form->winId();
        form->windowHandle()->setParent(foreign);
        // The wrapper goes once the form's own window has left it; deleting it
        // leaves the foreign window alone.
        QObject::connect(form, &QObject::destroyed, foreign, &QObject::deleteLater);
        lumeto::module::followForeignParent(form, id, [form] { form->hostWindowGone(); });
    }
    return form;
}

// The client size of a foreign window; the design size when no one knows.
QSize foreignSize(const QWindow& foreign) {
    const QSize size = lumeto::module::foreignClientSize(foreign);
    return size.isEmpty() ? QSize(TFormPrincipal::kDesignWidth, TFormPrincipal::kDesignHeight)
                          : size;
}

// "Maximised": the whole client area of the parent, or the screen without one.
void showMaximised(QWidget* form) {
    form->hide();
    if (QWidget* parent = form->parentWidget()) {
        form->setGeometry(parent->rect());
        form->show();
        return;
    }
    QWindow* handle = form->windowHandle();
    if (handle && handle->parent()) {
        form->setGeometry(QRect(QPoint(0, 0), foreignSize(*handle->parent())));
        form->show();
        return;
    }
    form->showMaximized();
}

void openDashboard(const QString& caption, std::uintptr_t parentWindow, std::int32_t token) {
    QPointer<ModuleForm> form;
    try {
        form = createForm(parentWindow, token);
        g_window = form.data();
        g_token = token;
        hostSetLibOpen(g_token);
        // The stored form is visible from its creation; shown now, the first
        // load paints its wait text.
        showMaximised(form);
        form->setWindowTitle(caption);
        lumeto::dashboard::runOpening(*form, lumeto::dashboard::moduleOpening());
        if (form && !form->closed()) {
            showMaximised(form);
            form->raise();
        }
    } catch (const std::exception& e) {
        QWidget* owner =
            form ? static_cast<QWidget*>(form.data()) : QWidget::find(WId(parentWindow));
        QMessageBox::information(owner, QGuiApplication::applicationDisplayName(),
                                 QString::fromUtf8(e.what()), QMessageBox::Ok);
    }
}

// The host is no C++ program: nothing thrown may reach it.
template <class F> void guarded(F&& f) noexcept {
    try {
        f();
    } catch (...) {
    }
}

} // namespace

// ------------------------------------------------------------- entry points

extern "C" void CallProc(const char16_t* Caption, uintptr_t ParentWindow, int32_t LibToken,
                         int32_t /*Arg4*/, const char16_t* /*Arg5*/, const char16_t* /*Arg6*/,
                         const char16_t* /*Arg7*/, const char16_t* /*Arg8*/) {
    guarded([&] {
        if (!application()) {
            std::fputs("Lumeto_Win: o programa hospedeiro não tem QApplication; o módulo não "
                       "pode abrir janelas.\n",
                       stderr);
            return;
        }
        // Qt's own dialogs (print, page setup, file save) speak Portuguese, as
        // the module's texts do, whatever the host loaded.
        lumeto::ui::installQtTranslations();
        // The design's fonts, or their twins, before anything is measured.
        lumeto::ui::ensureDesignFonts();
        const ui::HandlerScope opening;
        openDashboard(text(Caption), ParentWindow, LibToken);
    });
}

extern "C" void Description(char16_t** Result) {
    guarded([&] { replaceResult(Result, u"Clientes"); });
}

extern "C" void Category(char16_t** Result) {
    guarded([&] { replaceResult(Result, u"Cadastros"); });
}

extern "C" int32_t SelectIcon(void) {
    return 18;
}

extern "C" int32_t CategoryIcon(void) {
    return 0;
}

extern "C" void NewPosition(void) {
    guarded([] {
        if (QWidget* window = g_window.data())
            showMaximised(window);
    });
}
