#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "services/ini_store.h"

class QWidget;
class settings_files;
class shortcut_tables;
struct layer_type_table;
struct main_settings;

namespace dova::http {
class http_transport;
}

// The settings server: a URL from section "SETTINGS_SERVER" of the settings
// file (key "url"; only an "https://" address is used) and the user's two
// account numbers (keys "a" and "b", 0 when missing).
struct settings_server {
    std::string url;
    int a = 0;
    int b = 0;
};
// Reads the section without storing anything: before the user agrees,
// the exchange writes nothing.
settings_server ReadSettingsServer(const CIni& env_ini);

// What the exchange reads, replaces and reads again: the user's shortcut
// file, layer-type file and settings file in "userfiles" of the user-files
// folder, and the tables the program holds of them.
struct settings_exchange {
    dova::http::http_transport& transport;
    settings_files& files;  // the settings file, the language table, the folders
    CIni& layer_type_ini;
    layer_type_table& layer_types;
    main_settings& settings;
    shortcut_tables& shortcuts;
    QWidget* owner = nullptr;  // of the message boxes
    // Runs the request (the one network call of each command); false when
    // the user stopped it. The program's runs it as long work, off the
    // window's thread with a progress strip and Cancel; empty runs it here.
    std::function<bool(const std::function<void()>&)> run_request;
};

// After the user's Yes, fetches the package, checks it whole in memory and
// only then replaces the three files (each through a temporary file; the
// settings file keeps this machine's own settings: with_machine_settings), and
// reads the settings, the layer-type table and the shortcut table again
// from them, so the program's next save keeps what came. False when the
// user declined, no HTTPS server is set, or the reply was not a whole
// package; then no file has changed.
bool DownloadUserSettings(settings_exchange& exchange);

// After the user's Yes, packs the three files (the settings file without
// the machine's own settings: settings_for_upload) and posts the package; tells the user when it was
// taken. A missing file is named in a box and nothing is sent.
bool UploadUserSettings(settings_exchange& exchange);

// Posts a package to the server's upload address; true on a 2xx answer.
bool PostUserSettingsPackage(settings_exchange& exchange, const settings_server& server, std::string_view package);

// The program's way to run a request: as long work, off the window's
// thread, with the progress strip, Cancel and Esc.
bool RunRequestAsLongWork(const std::function<void()>& call);
// The program's transport asks this while a request runs: false once the
// user stopped the long work.
bool RequestMayGoOn(int percent);

// The program's own: HTTPS with the system's certificates, the program's
// settings and tables, the boxes owned by the main window.
bool DownloadUserSettings();
bool UploadUserSettings();
