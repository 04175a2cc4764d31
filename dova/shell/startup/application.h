#pragma once

#include <QApplication>

// The one application object. An exception that escapes an event handler
// would otherwise unwind through Qt's event loop; it ends the program with a
// box saying so and exit code 1.
class CdovaApp : public QApplication {
public:
    CdovaApp(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Fatal signals only write the crash text to standard error and abort: a
// signal handler may not open windows.
void InstallFatalSignalHandlers();

inline constexpr char internal_error_text[] = "DOVA internal error, exit now .";
inline constexpr char internal_error_caption[] = "DOVA ERROR!";
