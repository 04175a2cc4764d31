#include "shell/startup/application.h"

#include <QMessageBox>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "ui/main_window.h"

CdovaApp::CdovaApp(int& argc, char** argv) : QApplication(argc, argv) {}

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
