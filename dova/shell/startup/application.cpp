#include "shell/startup/application.h"

#include <QIcon>
#include <QMessageBox>
#include <QProxyStyle>
#include <QThreadPool>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "ui/main_window.h"

namespace {

// The style the platform chose, but the overflow buttons of the menu bar and
// toolbars take their arrows from the style's built-in pictures: the icons
// the style would give are files whose format Qt finds by loading every
// image plug-in it has (and the JPEG library behind one) while the main
// window is built. The arrows show only when a bar overflows.
class start_style : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap sp, const QStyleOption* option, const QWidget* widget) const override {
        if (sp == SP_ToolBarHorizontalExtensionButton || sp == SP_ToolBarVerticalExtensionButton)
            return QIcon(baseStyle()->standardPixmap(sp, option, widget));
        return QProxyStyle::standardIcon(sp, option, widget);
    }
};

}  // namespace

CdovaApp::CdovaApp(int& argc, char** argv) : QApplication(argc, argv) {
    setStyle(new start_style);
    // Qt hands each fill and image conversion of more than about a hundred
    // rows to its global pool and waits for it; the first (the window's
    // first paint) starts a thread per processor on this thread, about a
    // millisecond each on a virtual machine. Nearly all such work here is a
    // control's band (a scroll bar's gradients), where waking one thread
    // costs more than the split saves: each scroll bar paint took about
    // 0.3 ms with one thread, 0.7 ms with two, 1 ms with eight. Converting
    // a large picture takes about twice as long as with two; the program's
    // own drawing has pools of its own and does not use this one.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

bool CdovaApp::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        QMessageBox::critical(ui::main_window(), QString::fromLatin1(internal_error_caption),
                              QString::fromLatin1(internal_error_text));
        std::_Exit(1);
    }
}

namespace {

extern "C" void on_fatal_signal(int sig) {
    const char line[] = "DOVA internal error, exit now .\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line, sizeof line - 1);
    std::signal(sig, SIG_DFL);
    std::abort();
}

}  // namespace

void InstallFatalSignalHandlers() {
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, on_fatal_signal);
}
