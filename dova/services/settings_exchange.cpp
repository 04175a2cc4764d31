/*
 * Carries the user's shortcuts, layer types and main settings between this machine and a settings
 * server, as one package. Both directions first need a configured HTTPS server and the user's yes.
 * A download is checked, unpacked, merged with the values that belong to this machine, written
 * over the three files and then loaded into memory; an upload reads the three files, packs them
 * and posts the result. The functions work on a settings_exchange that supplies the transport, the
 * settings objects and the way to run a request, and the overloads without arguments fill one from
 * the running program.
 */
#include "services/settings_exchange.h"

#include <QString>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>

#include "common/progress_stop.h"
#include "dialogs/layers/layer_type_table.h"
#include "fs/fs.h"
#include "http/curl_transport.h"
#include "http/http_client.h"
#include "services/ini_numbers.h"
#include "services/machine_settings.h"
#include "services/long_work.h"
#include "services/main_settings.h"
#include "services/settings_files.h"
#include "services/settings_package.h"
#include "services/shortcut_table.h"
#include "ui/main_window.h"
#include "ui/seams.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view server_section = "SETTINGS_SERVER";
// The comparison is exact, so an address written with capital letters in the scheme is refused,
// and so is the bare scheme with no host after it.
constexpr std::string_view https_scheme = "https://";
constexpr std::string_view web_page_tag = "<!DOCTYPE html PUBLIC";
constexpr const char* download_path = "dova3gtk12/get_dova_usrcofig.php?a=%d&b=%d";
constexpr const char* upload_path = "dova3gtk12/set_dova_usrcofig.php?a=%d&b=%d";
constexpr std::string_view upload_boundary = "---------------------------6rq10e4963626";

constexpr const char* shortcut_file = "usershortkey.so";
constexpr const char* layer_type_file = "lay_type.ini";
constexpr const char* settings_file = "env_dova.ini";

// A text in the three languages, and the language-table key of its caption.
struct exchange_text {
    const char* english;
    const char* simplified;
    const char* traditional;
    std::u16string_view caption_key;
    std::u16string_view caption_default;
};

constexpr exchange_text download_question{"download user settings from dova server?", "下载个人设置?",
                                          "下載個人設置?", u"downloadsetting", u"download setting ?"};
constexpr exchange_text upload_question{"upload user settings to dova server?", "上传个人设置到服务器?",
                                        "上傳個人設置到服務器?", u"uploadsetting", u"upload setting ?"};
constexpr exchange_text upload_done{"Upload success", "成功 上传个人设置到服务器", "成功 上傳個人設置到服務器",
                                    u"uploadsettingsuccess", u"upload setting"};

// The language index picks the text: 0 is English, 1 simplified Chinese, and any other value falls
// to traditional Chinese. The caption takes another way, through the language table, with the
// default used as its fallback.
QString text_in_language(const exchange_text& t, int language) {
    switch (language) {
    case 0: return QString::fromUtf8(t.english);
    case 1: return QString::fromUtf8(t.simplified);
    default: return QString::fromUtf8(t.traditional);
    }
}

QString caption(settings_exchange& x, const exchange_text& t) {
    return QString::fromStdU16String(x.files.languages().GetString(u"DOVA_MAINWINDOW", t.caption_key, t.caption_default));
}

QWidget* owner(const settings_exchange& x) { return x.owner ? x.owner : ui::main_window(); }

int show(settings_exchange& x, const QString& text, const exchange_text& caption_of, ui::box_buttons buttons) {
    return ui::current_message_box().show(owner(x), text, caption(x, caption_of), buttons);
}

bool usable(const settings_server& server) {
    return server.url.size() > https_scheme.size() && server.url.starts_with(https_scheme);
}

// The server when it is an HTTPS address; else the user is told.
std::optional<settings_server> server_or_tell(settings_exchange& x, const exchange_text& command) {
    settings_server server = ReadSettingsServer(x.files.env_ini());
    if (usable(server)) return server;
    show(x, QStringLiteral("No settings server is set."), command, ui::box_buttons::ok);
    return std::nullopt;
}

// The question also supplies the caption. Any answer other than yes, such as closing the box,
// counts as a no.
bool user_agrees(settings_exchange& x, const exchange_text& question) {
    return show(x, text_in_language(question, x.settings.language), question, ui::box_buttons::yes_no) == ui::id_yes;
}

std::string address(const settings_server& server, const char* path_format) {
    // Two ints of up to 11 characters each bring either path to about 60 characters, well within
    // the buffer. The address itself is joined as a string, so its length has no limit here.
    char path[128];
    std::snprintf(path, sizeof path, path_format, server.a, server.b);
    return server.url + (server.url.ends_with('/') ? "" : "/") + path;
}

// Gives false when the runner reports that the call was stopped; whether the request itself
// succeeded is for the call to record. The callers' lambdas hold their locals by reference, so a
// runner must be done with the call before it returns. Without a runner the call is made directly
// on this thread.
bool request(settings_exchange& x, const std::function<void()>& call) {
    if (x.run_request) return x.run_request(call);
    call();
    return true;
}

fs::path exchange_folder(settings_exchange& x) { return x.files.folders().user_files / "userfiles"; }

// Writes every part to a temporary file beside its target and renames them
// only when all three are written, so a failed write leaves every file as
// it was.
bool replace_files(const fs::path& folder, const SettingsPackage& package) {
    // The error_code form keeps a failure from throwing. The result is not looked at, because
    // without the folder the writes below cannot succeed.
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::array<std::pair<const char*, const std::string*>, 3> parts{
        {{shortcut_file, &package.shortcuts}, {layer_type_file, &package.layer_types}, {settings_file, &package.settings}}};
    // The files are held outside the loop so that they stay open together and no commit comes
    // before the last write.
    std::array<std::unique_ptr<dova::platform::atomic_file>, 3> files;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        files[i] = std::make_unique<dova::platform::atomic_file>(folder / parts[i].first);
        std::FILE* f = files[i]->stream();
        const std::string& bytes = *parts[i].second;
        // fwrite may only have filled the stream's buffer; the flush brings out a full disk here,
        // while no file has been renamed yet.
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0) {
            std::printf("settings download: cannot write %s\r\n", (folder / parts[i].first).c_str());
            return false;
        }
    }
    for (auto& f : files)
        if (!f->commit()) return false;
    return true;
}

// The program keeps the three files in memory too; they are read again so
// that its next save keeps the download instead of writing the old values
// over it.
void read_again(settings_exchange& x, const fs::path& folder) {
    // Both ini objects are reloaded first, because LoadMainSettings is handed them and would
    // otherwise take up the values from before the download.
    x.files.env_ini().Reload();
    x.layer_type_ini.Reload();
    LoadMainSettings(x.settings, x.files, x.layer_type_ini, x.layer_types, system_locale_name());
    x.shortcuts.LoadUserShortcutFile(folder / shortcut_file);
}

}  // namespace

// A missing url becomes an empty text, which the HTTPS test refuses, so a machine without this
// section counts as having no server.
settings_server ReadSettingsServer(const CIni& env_ini) {
    settings_server server;
    server.url = env_ini.Lookup(server_section, "url").value_or("");
    server.a = dova::services::leading_int(env_ini.Lookup(server_section, "a").value_or("0"));
    server.b = dova::services::leading_int(env_ini.Lookup(server_section, "b").value_or("0"));
    return server;
}

// True means that the files were replaced and the program has loaded them. The checks run before
// the first write, so a stopped request, a refused reply or a broken package leaves files and
// memory as they were. Once the user has agreed, these failures are reported on standard output
// and not in a box.
bool DownloadUserSettings(settings_exchange& x) {
    const std::optional<settings_server> server = server_or_tell(x, download_question);
    if (!server || !user_agrees(x, download_question)) return false;

    // One byte more than a package may have tells a longer reply apart.
    std::string reply;
    std::size_t n = 0;
    const bool ran = request(x, [&] {
        n = dova::http::HttpGet(x.transport, address(*server, download_path), settings_package_capacity + 1, reply);
    });
    // This comes before the tests of n, since after a stop neither n nor reply tells anything
    // about the server's answer.
    if (!ran) {
        std::printf("settings download: stopped\r\n");
        return false;
    }
    // With nothing received, the text in reply is printed as the reason instead of being unpacked.
    if (n == 0) {
        std::printf("settings download: %s\r\n", reply.c_str());
        return false;
    }
    // A reply of exactly the capacity passes. Had the request been limited to the capacity itself,
    // a reply cut off there would look like a complete package.
    if (n > settings_package_capacity) {
        std::printf("settings download: the reply is longer than a package may be\r\n");
        return false;
    }
    // Tested ahead of unpacking so that the output names the web page and not some format error in
    // it.
    if (reply.starts_with(web_page_tag)) {
        std::printf("settings download: the server answered with a web page\r\n");
        return false;
    }
    const settings_package_read read = UnpackSettings(reply);
    if (!read.package) {
        std::printf("settings download: %s\r\n", read.error.c_str());
        return false;
    }
    const fs::path folder = exchange_folder(x);
    // A copy, because the settings part is changed below. The local file has to be read before
    // replace_files writes over it; when there is none, the merge gets an empty text.
    SettingsPackage package = *read.package;
    // The server account, recent projects, window positions and paths are
    // this machine's: they stay as they were, whatever the package holds.
    const std::string local = dova::platform::read_file(folder / settings_file).value_or("");
    package.settings = with_machine_settings(package.settings, local);
    // Memory is refreshed only after the files are in place, so after a failed write the program
    // goes on with the settings it had.
    if (!replace_files(folder, package)) return false;
    read_again(x, folder);
    return true;
}

bool UploadUserSettings(settings_exchange& x) {
    const std::optional<settings_server> server = server_or_tell(x, upload_question);
    if (!server || !user_agrees(x, upload_question)) return false;

    const fs::path folder = exchange_folder(x);
    // The order of contents follows names, and the package below takes its parts by these indices,
    // so the two must change together.
    std::array<std::string, 3> contents;
    const std::array<const char*, 3> names{shortcut_file, layer_type_file, settings_file};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const fs::path path = folder / names[i];
        std::optional<std::string> bytes = dova::platform::read_file(path);
        // The three files are read before anything is sent, so one that cannot be read ends the
        // upload with its path shown and the server is not contacted.
        if (!bytes) {
            show(x, QStringLiteral("open file %1 error!").arg(QString::fromStdString(path.string())), upload_question,
                 ui::box_buttons::ok);
            return false;
        }
        contents[i] = std::move(*bytes);
    }
    // Only the settings part is filtered before it leaves; shortcuts and layer types go as they
    // are on disk.
    const SettingsPackage package{std::move(contents[0]), std::move(contents[1]),
                                  settings_for_upload(contents[2])};
    const std::optional<std::string> bytes = PackSettings(package);
    if (!bytes) return false;
    // Starts as false so that a call that never ran counts as not sent. A stop and a failed post
    // are told apart by the two tests but end alike, without the success box.
    bool posted = false;
    if (!request(x, [&] { posted = PostUserSettingsPackage(x, *server, *bytes); }) || !posted) return false;
    show(x, text_in_language(upload_done, x.settings.language), upload_done, ui::box_buttons::ok);
    return true;
}

// Neither checks the address nor asks the user; UploadUserSettings has done both by the time it
// calls this.
bool PostUserSettingsPackage(settings_exchange& x, const settings_server& server, std::string_view package) {
    return dova::http::PostDataToServer(x.transport, address(server, upload_path), upload_boundary, package);
}

bool RunRequestAsLongWork(const std::function<void()>& call) {
    long_work_options options;
    options.title = u"Settings ...";
    return run_long_work(call, options);
}

// Answers the transport during a request: false as soon as the progress strip reports a stop,
// which ends the transfer.
bool RequestMayGoOn(int percent) { return LongWorkProgress(percent) != boardcore_progress_stop; }

namespace {

// The transport and the exchange are locals that live until the command returns, so the command
// must not leave a request running behind it.
template <class Command>
bool run_for_program(Command command) {
    // The request runs off the window's thread; Cancel or Esc on the strip
    // ends it at once, the time limit whatever the server does.
    dova::http::curl_transport transport({}, dova::http::curl_transport::default_time_limit, RequestMayGoOn);
    // Filled by position, so the order here has to follow the members of settings_exchange.
    settings_exchange x{transport,      process_settings_files(), GetLayerTypeIni(), LayerTypeTable(),
                        MainSettings(), GetShortcutTables(),      ui::main_window(),
                        RunRequestAsLongWork};
    return command(x);
}

}  // namespace

// The lambda is needed because the function name is overloaded: the bare name would not let the
// template deduce its Command type.
bool DownloadUserSettings() {
    return run_for_program([](settings_exchange& x) { return DownloadUserSettings(x); });
}

bool UploadUserSettings() {
    return run_for_program([](settings_exchange& x) { return UploadUserSettings(x); });
}
