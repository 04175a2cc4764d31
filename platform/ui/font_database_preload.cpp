#include "font_database_preload.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

#include <system_error>
#include <utility>

namespace ui {

font_database_preload::font_database_preload(std::shared_future<void> configuration) {
    try {
        thread_ = std::thread([configuration = std::move(configuration)] {
            if (configuration.valid()) configuration.wait();
            (void)QFontDatabase::families();
            // The first measure finds the application font's face and the
            // faces that stand in for characters it lacks.
            (void)QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("File"));
        });
    } catch (const std::system_error&) {
        // No thread: the first text makes them on the user-interface thread.
    }
}

font_database_preload::~font_database_preload() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace ui
