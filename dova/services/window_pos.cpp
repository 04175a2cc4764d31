/*
 * Stores a window's frame as four edges in an ini section and puts it back later. The overloads
 * without a CIni pass GetEnvIni() to the ones that do the work. Saving and restoring must build
 * the same keys and both count the frame, not the inner area.
 */
#include "services/window_pos.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <string>

#include "services/settings_files.h"

namespace {

constexpr std::string_view section = "all_win_pos";

std::string key(std::string_view name, const char* side) { return std::string(name) + side; }

}  // namespace

void SaveWindowPos(const QWidget& window, std::string_view name, CIni& ini) {
    const QRect frame = window.frameGeometry();
    ini_batch batch(ini);  // one rewrite of the file for the four values
    ini.WriteInt(section, key(name, "_L"), frame.x());
    // QRect::right() would be one less: x 100 and width 816 store 916, not 915.
    ini.WriteInt(section, key(name, "_R"), frame.x() + frame.width());
    ini.WriteInt(section, key(name, "_T"), frame.y());
    ini.WriteInt(section, key(name, "_B"), frame.y() + frame.height());
}

void RestoreWindowPos(QWidget& window, std::string_view name, CIni& ini) {
    const QRect frame = window.frameGeometry();
    int left = 0, right = 0, top = 0, bottom = 0;
    {
        ini_batch batch(ini);
        left = ini.GetInt(section, key(name, "_L"), frame.x());
        right = ini.GetInt(section, key(name, "_R"), frame.x() + frame.width());
        top = ini.GetInt(section, key(name, "_T"), frame.y());
        bottom = ini.GetInt(section, key(name, "_B"), frame.y() + frame.height());
    }
    // Qt cannot show an empty window; such a rectangle came from a damaged file.
    if (right - left < 1 || bottom - top < 1) return;
    // resize() takes the size without the frame. A frame of 816 around a window of 800 gives 16,
    // so stored edges 100 and 916 ask for a width of 800.
    const int frame_w = frame.width() - window.width();
    const int frame_h = frame.height() - window.height();
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) window.move(left, top);
    // A stored rectangle smaller than the frame's own borders would give zero or less, hence the
    // minimum of 1.
    window.resize(std::max(1, right - left - frame_w), std::max(1, bottom - top - frame_h));
}

void SaveWindowPos(const QWidget& window, std::string_view name) { SaveWindowPos(window, name, GetEnvIni()); }

void RestoreWindowPos(QWidget& window, std::string_view name) { RestoreWindowPos(window, name, GetEnvIni()); }
