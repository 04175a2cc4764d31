#pragma once

#include <QGuiApplication>
#include <memory>

#include "tools/text_outlines.h"
#include "ui/text_path.h"

// The offscreen application and the text outline services drawn with Qt's
// text paths, as the program sets them up at start-up.
inline std::unique_ptr<QGuiApplication> StartOutlineServices(int& argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    static const gdi::qt_text_path_maker maker;
    dova::tools::RegisterTextOutlineServices(maker);
    return app;
}
