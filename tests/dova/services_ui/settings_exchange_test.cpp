/*
 * Exercises the upload and download of user settings end to end: one program's three user files
 * are packed into one body, sent to a server, and unpacked over another program's files and
 * in-memory tables. A machine builds such a program in a temporary folder, with a recording
 * transport for the network and a scripted list of answers for the message boxes. The helpers work
 * out the expected bytes independently, and the tests compare requests, boxes, files and loaded
 * tables with them. Answers and the transport's reply must be set before the upload or download is
 * called. The last test swaps the recording transport for curl against a local TLS server.
 */
#include "services/settings_exchange.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <array>
#include <deque>

#include <gtest/gtest.h>

#include "dialogs/layers/layer_type_table.h"
#include "fs/fs.h"
#include "http/curl_transport.h"
#include "http/http_client.h"
#include "recording_transport.h"
#include "services/long_work.h"
#include "services/progress_window.h"
#include "tls_test_server.h"
#include "services/main_settings.h"
#include "services/settings_files.h"
#include "services/shortcut_table.h"
#include "test_support.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;
using dova::platform::read_file;
using dova::platform::save_file_atomically;

namespace {

constexpr std::string_view boundary = "---------------------------6rq10e4963626";
// The largest package a download accepts, in bytes: a body of 122878 is taken and one of 122879
// refused. The transport is asked for one byte more than this, so an oversized reply can be told
// from one that fits exactly.
constexpr std::size_t download_capacity = 122878;

// Message boxes answered from a list, each recorded with its caption. A box
// nobody scripted fails the test.
class answering_box final : public ui::message_box {
public:
    struct box {
        QString text;
        QString caption;
        ui::box_buttons buttons;
    };
    // Used from the front, one per box, so the order must match the order in which the boxes come
    // up.
    std::deque<int> answers;
    std::vector<box> shown;

    int show(QWidget*, const QString& text, const QString& caption, ui::box_buttons buttons) override {
        // Recorded before the answer is looked up, so a box without an answer still appears in the
        // list.
        shown.push_back({text, caption, buttons});
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected message box: " << text.toStdString();
            // The code under test still needs an answer to carry on with; cancel counts as a
            // refusal, so nothing is sent on the strength of a missing answer.
            return ui::id_cancel;
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// A picture of a box as the program's own message box draws it.
void save_box_picture(const answering_box::box& b, const std::string& name) {
    const auto buttons =
        b.buttons == ui::box_buttons::yes_no ? QMessageBox::Yes | QMessageBox::No : QMessageBox::StandardButtons(QMessageBox::Ok);
    // The box is built and drawn but not run with exec, which would wait for a click.
    QMessageBox box(QMessageBox::NoIcon, b.caption, b.text, buttons);
    box.adjustSize();
    dova::test::save_screenshot(box, name);
}

// Writes the low byte first whatever the byte order of the host: 20005 is 0x4E25 and becomes 25 4E
// 00 00.
std::string le32(std::uint32_t n) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    return out;
}

// A package as the server keeps it: each length the size given.
std::string package_of(const std::array<std::string, 3>& parts, std::optional<std::uint32_t> last_length = {}) {
    // The layout is length, bytes, three times over, in the order shortcuts, layer types,
    // settings. Giving last_length changes just the number written before the third part, not its
    // bytes, which lets a test declare more than it sends.
    return le32(static_cast<std::uint32_t>(parts[0].size())) + parts[0] +
           le32(static_cast<std::uint32_t>(parts[1].size())) + parts[1] +
           le32(last_length.value_or(static_cast<std::uint32_t>(parts[2].size()))) + parts[2];
}

// Shortcut records: ctrl, shift, key code, command.
std::string shortcut_records(std::initializer_list<std::array<std::uint32_t, 4>> records) {
    // Each record is four 32-bit numbers, 16 bytes, so two records make 32. A shortcut part whose
    // size is no multiple of 16, such as 17, is refused by the download.
    std::string out;
    for (const auto& r : records)
        for (std::uint32_t v : r) out += le32(v);
    return out;
}

// Placed at the very end of each settings file a machine starts with; shared_settings checks for
// it there before cutting it off.
const std::string positions = "[all_win_pos]\r\nCdovaDlg_L=10\r\nCdovaDlg_R=900\r\n";

// One user's program over a folder of its own: its files as a start leaves
// them (every key stored), its tables in memory, the network and the boxes
// faked.
struct machine {
    // Member order matters, because later members are built from earlier ones: files needs the
    // folder, box_scope needs boxes. Destruction runs the other way, so the folder object outlives
    // everything that refers to it.
    dova::platform::temp_folder root = dova::test::make_test_folder();
    fs::path folder = root.path() / "userfiles";
    settings_files files{service_folders{root.path(), root.path()}};
    CIni layer_ini;
    layer_type_table layer_types;
    main_settings settings;
    shortcut_tables shortcuts;
    dova::test::recording_transport transport;
    answering_box boxes;
    ui::scoped_message_box box_scope{boxes};
    // Takes the members above by name, so it has to be declared after them. The empty last
    // argument is where the Esc test passes RunRequestAsLongWork; the null before it stands in the
    // same place in both.
    settings_exchange exchange{transport, files, layer_ini, layer_types, settings, shortcuts, nullptr, {}};

    machine(int unit, int colour, const std::string& shortcut_bytes, const std::string& server_lines) {
        fs::create_directories(folder);
        EXPECT_TRUE(save_file_atomically(root.path() / "fslan.bn", ""));
        EXPECT_TRUE(save_file_atomically(folder / "usershortkey.so", shortcut_bytes));
        EXPECT_TRUE(save_file_atomically(folder / "lay_type.ini",
                                         "[LAYER_TYPE_STRING1]\r\nCOLOR=" + std::to_string(colour) + "\r\n"));
        EXPECT_TRUE(save_file_atomically(folder / "env_dova.ini",
                                         "[DOVA_MAIN]\r\nUNIT=" + std::to_string(unit) + "\r\nlanguage=0\r\n" +
                                             server_lines + positions));
        // googletest allows one stdout capture at a time, so a machine must be built before a test
        // starts a capture of its own.
        testing::internal::CaptureStdout();  // the language file is missing at first
        // Loaded ahead of the main settings because LoadMainSettings is handed this ini together
        // with the layer-type table.
        layer_ini.Load(folder / "lay_type.ini");
        LoadMainSettings(settings, files, layer_ini, layer_types, "");
        shortcuts.LoadUserShortcutFile(folder / "usershortkey.so");
        testing::internal::GetCapturedStdout();
    }

    // Reads from disk at each call, in the order the package uses, so index 2 is the settings
    // file. A file that can't be read gives a marker text, which keeps it distinct from an empty
    // one.
    std::array<std::string, 3> file_bytes() const {
        std::array<std::string, 3> out;
        const std::array<const char*, 3> names{"usershortkey.so", "lay_type.ini", "env_dova.ini"};
        for (std::size_t i = 0; i < 3; ++i) out[i] = read_file(folder / names[i]).value_or("<missing>");
        return out;
    }
};

// The two accounts differ in their numbers, which shows whose account a request used, and in the
// slash that ends the url. Both forms must lead to the same address, with one slash before the
// path.
const std::string server_a = "[SETTINGS_SERVER]\r\nurl=https://settings.test/\r\na=12\r\nb=34\r\n";
const std::string server_b = "[SETTINGS_SERVER]\r\nurl=https://settings.test\r\na=56\r\nb=78\r\n";


// The machine is built directly in the caller's variable, with no copy or move, so the references
// its exchange was given stay valid. The two machines differ in unit, colour and shortcuts, so a
// value carried from one to the other is visible.
machine make_a() { return machine(1, 0x123456, shortcut_records({{1, 0, 65, 20003}, {0, 1, 66, 30001}}), server_a); }
machine make_b() { return machine(0, 0x00FF00, shortcut_records({{0, 0, 67, 20005}}), server_b); }

// The one path-valued key a start stores, in section DOVA_MAIN.
const std::string path_key_line = "g_save_path_type=0\r\n";

// What a machine's settings file shares: all but its path key, server
// account and window positions (its last two sections).
std::string shared_settings(const std::string& env) {
    const std::size_t at = env.find("[SETTINGS_SERVER]");
    // EXPECT is used here because googletest's ASSERT macros work only in functions that return
    // void.
    EXPECT_NE(at, std::string::npos);
    EXPECT_TRUE(env.ends_with(positions));
    // Cutting at the account header drops the window positions too, since they come after it.
    std::string shared = env.substr(0, at);
    const std::size_t key = shared.find(path_key_line);
    EXPECT_NE(key, std::string::npos);
    return shared.erase(key, path_key_line.size());
}

// Machine b's settings file after a download of the settings text: its
// path key at the end of DOVA_MAIN, its server account and window
// positions after everything.
std::string downloaded_on_b(const std::string& settings, const std::string& b_env) {
    std::string out = settings;
    const std::size_t main = out.find("[DOVA_MAIN]");
    EXPECT_NE(main, std::string::npos);
    // The search starts one past the opening bracket of DOVA_MAIN, or it would find that same
    // bracket again. The next bracket opens the following section, so the key lands as the last
    // line of DOVA_MAIN; with no further section it goes at the end of the text.
    const std::size_t next = out.find('[', main + 1);
    out.insert(next == std::string::npos ? out.size() : next, path_key_line);
    return out + b_env.substr(b_env.find("[SETTINGS_SERVER]"));
}

TEST(SettingsExchange, NothingIsSentOrWrittenWithoutAnHttpsServerAndTheUsersYes) {
    struct row {
        const char* name;
        std::string server_lines;
        bool upload;
        std::optional<int> answer;  // none: no question may come
    };
    const row rows[] = {
        {"download, No", server_b, false, ui::id_no},
        {"upload, No", server_b, true, ui::id_no},
        {"download, box closed", server_b, false, ui::id_cancel},
        {"download, no server", "", false, {}},
        {"upload, no server", "", true, {}},
        {"download, empty url", "[SETTINGS_SERVER]\r\nurl=\r\n", false, {}},
        {"download, plain http", "[SETTINGS_SERVER]\r\nurl=http://settings.test/\r\n", false, {}},
        {"upload, plain http", "[SETTINGS_SERVER]\r\nurl=http://settings.test/\r\n", true, {}},
        {"upload, scheme alone", "[SETTINGS_SERVER]\r\nurl=https://\r\n", true, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        machine m(0, 0x00FF00, shortcut_records({{0, 0, 67, 20005}}), r.server_lines);
        const auto before = m.file_bytes();
        // Rows without a question still raise one box, the notice that no server is set, and this
        // OK closes it.
        m.boxes.answers.push_back(r.answer.value_or(ui::id_ok));
        // Declining and having no usable server both return false; the box text checked below
        // tells the two apart.
        EXPECT_FALSE(r.upload ? UploadUserSettings(m.exchange) : DownloadUserSettings(m.exchange));
        EXPECT_TRUE(m.transport.requests.empty());
        EXPECT_EQ(m.file_bytes(), before);
        // Exactly one box: with a missing or non-https server the notice comes instead of the
        // question, not after it.
        ASSERT_EQ(m.boxes.shown.size(), 1u);
        const answering_box::box& b = m.boxes.shown[0];
        if (r.answer) {
            EXPECT_EQ(b.text.toStdString(), r.upload ? "upload user settings to dova server?"
                                                     : "download user settings from dova server?");
            EXPECT_EQ(b.buttons, ui::box_buttons::yes_no);
        } else {
            EXPECT_EQ(b.text.toStdString(), "No settings server is set.");
        }
    }
}

TEST(SettingsExchange, UploadThenDownloadCarriesTheSettingsToAnotherMachine) {
    machine a = make_a();
    const auto a_files = a.file_bytes();
    // The expected parts come from the files as the start left them. The first two travel byte for
    // byte, while the settings lose what belongs to this machine.
    const std::array<std::string, 3> parts{a_files[0], a_files[1], shared_settings(a_files[2])};
    a.transport.answer.status = 200;
    // Yes answers the question and OK closes the success box that follows the post.
    a.boxes.answers = {ui::id_yes, ui::id_ok};
    EXPECT_TRUE(UploadUserSettings(a.exchange));
    ASSERT_EQ(a.transport.requests.size(), 1u);
    const auto& post = a.transport.requests[0];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.url, "https://settings.test/dova3gtk12/set_dova_usrcofig.php?a=12&b=34");
    EXPECT_EQ(post.content_type, "Content-Type: multipart/form-data; boundary=" + std::string(boundary));
    const std::string package = package_of(parts);
    EXPECT_EQ(post.body, dova::http::multipart_body(boundary, package));
    ASSERT_EQ(a.boxes.shown.size(), 2u);
    EXPECT_EQ(a.boxes.shown[1].text.toStdString(), "Upload success");
    EXPECT_EQ(a.boxes.shown[1].caption.toStdString(), "upload setting");
    save_box_picture(a.boxes.shown[0], "settings_exchange_upload_question");
    save_box_picture(a.boxes.shown[1], "settings_exchange_upload_done");

    machine b = make_b();
    const std::string b_env = b.file_bytes()[2];
    // Makes sure the unit starts at 0, so the 1 found after the download must have come from the
    // package.
    ASSERT_EQ(b.settings.UNIT, 0);
    b.transport.answer.status = 200;
    b.transport.answer.body = package;
    // A single answer is enough because a successful download shows no closing box; a second one
    // would fail the test as unscripted.
    b.boxes.answers = {ui::id_yes};
    EXPECT_TRUE(DownloadUserSettings(b.exchange));
    ASSERT_EQ(b.transport.requests.size(), 1u);
    EXPECT_EQ(b.transport.requests[0].method, "GET");
    EXPECT_EQ(b.transport.requests[0].url, "https://settings.test/dova3gtk12/get_dova_usrcofig.php?a=56&b=78");
    EXPECT_EQ(b.transport.requests[0].capacity, download_capacity + 1);
    // Shortcuts and layer types are replaced outright, but the settings file is a merge: the text
    // from a, with b's path key, account and window positions put back.
    EXPECT_EQ(b.file_bytes(), (std::array<std::string, 3>{parts[0], parts[1], downloaded_on_b(parts[2], b_env)}));
    save_box_picture(b.boxes.shown[0], "settings_exchange_download_question");

    // The program holds what came, and its next save keeps it.
    EXPECT_EQ(b.settings.UNIT, 1);
    EXPECT_DOUBLE_EQ(b.settings.DisplayUnitFactor, 1000.0);
    ASSERT_FALSE(b.layer_types.rows.empty());
    EXPECT_EQ(b.layer_types.rows[0].colour, 0x123456);
    ASSERT_EQ(b.shortcuts.UserShortcutTable().size(), 2u);
    EXPECT_EQ(b.shortcuts.UserShortcutTable()[1].command_id, 30001);
    // Saving writes what is in memory. Had the download changed the file but not the loaded
    // settings, this would put UNIT back to 0.
    SaveMainSettings(b.settings, b.files.env_ini());
    CIni saved;
    ASSERT_TRUE(saved.Load(b.folder / "env_dova.ini"));
    EXPECT_EQ(saved.Lookup("DOVA_MAIN", "UNIT"), "1");
}

TEST(SettingsExchange, ARefusedReplyLeavesEveryFileAsItWas) {
    const std::string records = shortcut_records({{1, 0, 65, 20003}});
    const std::string layers = "[LAYER_TYPE_STRING1]\r\nCOLOR=7\r\n";
    const std::string env = "[DOVA_MAIN]\r\nUNIT=1\r\n";
    const std::string valid = package_of({records, layers, env});
    // Nine bytes: the first length promises 16 and 5 follow. The next cut leaves 27 bytes, with 3
    // of the 31 layer-type bytes present.
    const std::string first_part_cut = valid.substr(0, 4 + 5);
    const std::string second_part_cut = valid.substr(0, 4 + records.size() + 4 + 3);
    std::string negative = valid;
    // Offset 20 is the second length, after the first length and its 16 bytes. The new value is
    // -16 as a signed number and about 4.29 billion as an unsigned one, and must be refused under
    // either reading.
    negative.replace(4 + records.size(), 4, le32(0xFFFFFFF0u));
    // Valid in every other way, one byte longer than a package may be.
    const std::string too_long =
        package_of({records, layers, env + std::string(download_capacity + 1 - valid.size(), 'x')});
    ASSERT_EQ(too_long.size(), download_capacity + 1);

    struct row {
        const char* name;
        long status;
        std::string body;
    };
    // Each row breaks one thing. The status rows carry a valid package, so the status alone must
    // cause the refusal. The row without a third part stops at byte 55, before the third length; a
    // third part merely shorter than its length is accepted in the next test. The settings text
    // with a NUL is given its size of 4, since a plain literal would end at the NUL.
    const row rows[] = {
        {"web page", 200, "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\">" + valid},
        {"404 with a package", 404, valid},
        {"500 with a package", 500, valid},
        {"empty reply", 200, ""},
        {"122,879 bytes", 200, too_long},
        {"cut in the first length", 200, valid.substr(0, 3)},
        {"cut in the first part", 200, first_part_cut},
        {"cut in the second part", 200, second_part_cut},
        {"no third part", 200, valid.substr(0, 4 + records.size() + 4 + layers.size())},
        {"negative length", 200, negative},
        {"shortcut part of 17 bytes", 200, package_of({records + "x", layers, env})},
        {"NUL in the layer-type part", 200, package_of({records, layers + std::string(1, '\0'), env})},
        {"NUL in the settings part", 200, package_of({records, layers, std::string("[A]\0", 4)})},
        {"bytes after the third part", 200, valid + "x"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        machine b = make_b();
        const auto before = b.file_bytes();
        b.transport.answer.status = r.status;
        b.transport.answer.body = r.body;
        b.boxes.answers = {ui::id_yes};
        testing::internal::CaptureStdout();
        EXPECT_FALSE(DownloadUserSettings(b.exchange));
        testing::internal::GetCapturedStdout();
        // The request did go out, so the refusal comes from judging the reply and not from an
        // earlier stop.
        EXPECT_EQ(b.transport.requests.size(), 1u);
        EXPECT_EQ(b.file_bytes(), before);
        // The package says UNIT=1, so 0 here shows that the loaded settings were left alone along
        // with the files.
        EXPECT_EQ(b.settings.UNIT, 0);
        EXPECT_EQ(b.shortcuts.UserShortcutTable().size(), 1u);
    }
}

TEST(SettingsExchange, PackagesAtTheLimitsAreTaken) {
    // Files a start would not change, so what lands is what stays.
    machine a = make_a();
    const auto a_files = a.file_bytes();
    const std::string env = shared_settings(a_files[2]);
    const std::string padding = "[zz_padding]\r\np=";
    // The package is measured with an empty padding value, and the rest of the capacity becomes
    // the number of x characters. The padded package is then exactly 122878 bytes, line end
    // included.
    const std::size_t fill = download_capacity - package_of({a_files[0], a_files[1], env + padding + "\r\n"}).size();

    struct row {
        const char* name;
        std::array<std::string, 3> parts;
        std::optional<std::uint32_t> last_length;
    };
    // In the first row the third length is 60 more than the bytes that follow, and those bytes are
    // still taken whole. In the last row the shortcut part has length zero, which is valid and
    // leaves an empty shortcut file.
    const row rows[] = {
        // Uploads that gave the file's length before its window positions
        // were left out: the bytes present are the settings.
        {"last part shorter than its length", {a_files[0], a_files[1], env}, env.size() + 60},
        {"exactly the capacity", {a_files[0], a_files[1], env + padding + std::string(fill, 'x') + "\r\n"}, {}},
        {"no shortcuts", {"", a_files[1], env}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        machine b = make_b();
        const std::string b_env = b.file_bytes()[2];
        b.transport.answer.status = 200;
        b.transport.answer.body = package_of(r.parts, r.last_length);
        b.boxes.answers = {ui::id_yes};
        EXPECT_TRUE(DownloadUserSettings(b.exchange));
        EXPECT_EQ(b.file_bytes(), (std::array<std::string, 3>{r.parts[0], r.parts[1], downloaded_on_b(r.parts[2], b_env)}));
        EXPECT_EQ(b.settings.UNIT, 1);
    }
}

TEST(SettingsExchange, UploadLeavesOutTheMachinesOwnSettingsAndGivesTrueLengths) {
    struct row {
        const char* name;
        std::string env;
        std::string sent;
    };
    // A dropped section ends at the next header, so sections after it survive. Single keys go when
    // the name holds "path" in either case or when the value is itself a path, as with OUT and
    // log. The lower-case recent-projects header shows that section names match regardless of
    // case, and the lone CR row that a CR by itself ends a line.
    const row rows[] = {
        {"positions last", "[DOVA_MAIN]\r\nUNIT=1\r\n[all_win_pos]\r\nCdovaDlg_L=5\r\nCdovaDlg_R=9\r\n",
         "[DOVA_MAIN]\r\nUNIT=1\r\n"},
        {"a section after them", "[A]\r\na=1\r\n[all_win_pos]\r\nx_L=1\r\n[B]\r\nb=2\r\n",
         "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
        {"the server account", "[A]\r\na=1\r\n[SETTINGS_SERVER]\r\nurl=https://s\r\na=12\r\nb=34\r\n[B]\r\nb=2",
         "[A]\r\na=1\r\n[B]\r\nb=2"},
        {"paths and recent projects",
         "[DOVA_MAIN]\r\nUNIT=1\r\nlast_read_PATH=L2hvbWUvdS9hY21lAA==\r\nsave_padline_path=/home/u/acme\r\n"
         "OUT=C:\\jobs\\acme\r\nlog=/var/log/x\nlanguage=0\r\n[DOVA_PRJ_RECENT]\r\nPRJ1=/home/u/acme.dova\r\n"
         "PRJ2=/home/u/beta.dova\r\n[dova_prj_recent]\r\nPRJ3=x\r\n",
         "[DOVA_MAIN]\r\nUNIT=1\r\nlanguage=0\r\n"},
        {"a header ending in a lone CR", "[SETTINGS_SERVER]\ra=1\r\n[A]\rb=2\r", "[A]\rb=2\r"},
        {"no positions", "[DOVA_MAIN]\r\nUNIT=2\r\n", "[DOVA_MAIN]\r\nUNIT=2\r\n"},
        {"empty file", "", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        machine a = make_a();
        // The file is replaced after the start. The upload must send this new text, yet it still
        // finds its server in rows whose file has no account, because the account was loaded at
        // the start.
        ASSERT_TRUE(save_file_atomically(a.folder / "env_dova.ini", r.env));
        const auto files = a.file_bytes();
        a.transport.answer.status = 200;
        a.boxes.answers = {ui::id_yes, ui::id_ok};
        EXPECT_TRUE(UploadUserSettings(a.exchange));
        ASSERT_EQ(a.transport.requests.size(), 1u);
        // The third length counts the filtered text, not the file: the first row sends 21 bytes of
        // settings and says 21.
        EXPECT_EQ(a.transport.requests[0].body,
                  dova::http::multipart_body(boundary, package_of({files[0], files[1], r.sent})));
        // Searches the whole request body, so these texts may not turn up in the other two parts
        // or the multipart wrapping either.
        for (const char* never : {"PATH", "path", "/home", "C:\\", "PRJ", "SETTINGS_SERVER", "a=12"})
            EXPECT_EQ(a.transport.requests[0].body.find(never), std::string::npos) << never;
    }
}

// A download keeps this machine's own settings whatever the package says:
// a package carrying a server account, recent projects or paths sets none
// of them.
TEST(SettingsExchange, ADownloadKeepsTheMachinesOwnSettings) {
    machine b = make_b();
    // Holds one of each kind of local setting: a path key in a shared section, the account, a
    // recent project, and a path in a section the package lacks altogether.
    const std::string local = "[DOVA_MAIN]\r\nUNIT=0\r\nlast_read_PATH=bG9jYWwA\r\nlanguage=0\r\n" + server_b +
                              "[DOVA_PRJ_RECENT]\r\nPRJ1=/home/b/own.dova\r\n[VIEW]\r\nsave_path=/home/b\r\n";
    ASSERT_TRUE(save_file_atomically(b.folder / "env_dova.ini", local));
    // The last line has no line end, so anything added after it must start on a line of its own,
    // or n would not read back as 3.
    const std::string came = "[DOVA_MAIN]\r\nUNIT=1\r\nlast_read_PATH=aG9zdGlsZQA=\r\nlanguage=0\r\n"
                             "[SETTINGS_SERVER]\r\nurl=https://elsewhere.test\r\na=1\r\nb=2\r\n"
                             "[DOVA_PRJ_RECENT]\r\nPRJ1=/x/theirs.dova\r\n[LAYERS]\r\nn=3";
    const auto before = b.file_bytes();
    b.transport.answer.status = 200;
    // The first two parts are b's own files, so the settings text is the one thing that can
    // change.
    b.transport.answer.body = package_of({before[0], before[1], came});
    b.boxes.answers = {ui::id_yes};
    EXPECT_TRUE(DownloadUserSettings(b.exchange));
    // The program stores its settings again after reading them: the file is
    // checked by its values.
    const std::string after = b.file_bytes()[2];
    CIni saved;
    ASSERT_TRUE(saved.Load(b.folder / "env_dova.ini"));
    EXPECT_EQ(saved.Lookup("DOVA_MAIN", "UNIT"), "1");
    EXPECT_EQ(saved.Lookup("LAYERS", "n"), "3");
    EXPECT_EQ(saved.Lookup("DOVA_MAIN", "last_read_PATH"), "bG9jYWwA");
    EXPECT_EQ(saved.Lookup("VIEW", "save_path"), "/home/b");
    EXPECT_EQ(saved.Lookup("SETTINGS_SERVER", "url"), "https://settings.test");
    EXPECT_EQ(saved.Lookup("SETTINGS_SERVER", "a"), "56");
    EXPECT_EQ(saved.Lookup("DOVA_PRJ_RECENT", "PRJ1"), "/home/b/own.dova");
    for (const char* never : {"elsewhere", "theirs", "aG9zdGlsZQA"})
        EXPECT_EQ(after.find(never), std::string::npos) << never;
    EXPECT_EQ(b.settings.UNIT, 1);
}

TEST(SettingsExchange, UploadStopsAtAMissingFileAndReportsAFailedPost) {
    {
        SCOPED_TRACE("missing layer-type file");
        machine a = make_a();
        // Removed after the start, so the upload itself meets the missing file. The question has
        // been answered by then, and the error box is the second one shown.
        fs::remove(a.folder / "lay_type.ini");
        a.boxes.answers = {ui::id_yes, ui::id_ok};
        EXPECT_FALSE(UploadUserSettings(a.exchange));
        EXPECT_TRUE(a.transport.requests.empty());
        ASSERT_EQ(a.boxes.shown.size(), 2u);
        EXPECT_EQ(a.boxes.shown[1].text.toStdString(),
                  "open file " + (a.folder / "lay_type.ini").string() + " error!");
    }
    // A redirect counts as a failure just like a server error. In both cases the post has gone
    // out, the result is false and no further box appears.
    for (const long status : {500L, 302L}) {
        SCOPED_TRACE(status);
        machine a = make_a();
        a.transport.answer.status = status;
        a.boxes.answers = {ui::id_yes};  // a success box would be unscripted
        EXPECT_FALSE(UploadUserSettings(a.exchange));
        EXPECT_EQ(a.transport.requests.size(), 1u);
        EXPECT_EQ(a.boxes.shown.size(), 1u);
    }
}

TEST(SettingsExchange, QuestionsFollowTheLanguage) {
    const std::array<std::string, 3> downloads{"download user settings from dova server?", "下载个人设置?",
                                               "下載個人設置?"};
    for (int language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        machine b = make_b();
        // Set in memory after the start, which is enough: the question is worded from the loaded
        // language at the moment it is asked.
        b.settings.language = language;
        b.boxes.answers = {ui::id_no};
        EXPECT_FALSE(DownloadUserSettings(b.exchange));
        ASSERT_EQ(b.boxes.shown.size(), 1u);
        EXPECT_EQ(b.boxes.shown[0].text.toStdString(), downloads[static_cast<std::size_t>(language)]);
        EXPECT_EQ(b.boxes.shown[0].caption.toStdString(), "download setting ?");
    }
}

}  // namespace

// The program's form of a request: off the window's thread with the
// progress strip. A server that trickles 2 bytes a second holds it until
// the user presses Esc on the strip, which ends it at once; nothing changes.
TEST(SettingsExchange, EscOnTheProgressStripEndsATricklingDownloadAtOnce) {
    using namespace std::chrono_literals;
    const dova::platform::temp_folder certificates = dova::test::make_test_folder();
    const dova::test::test_certificate certificate =
        dova::test::make_loopback_certificate(certificates.path(), "server");
    dova::test::tls_test_server server(certificate, [](const dova::test::received_request&) {
        return dova::test::http_answer("HTTP/1.1 200 OK", std::string(1000, 'x'));
    });
    // At one byte per 500 ms the 1000-byte body alone would take 500 seconds, so a quick end can't
    // be the reply simply finishing.
    server.set_byte_gap(500ms);
    machine b(0, 0x00FF00, shortcut_records({{0, 0, 67, 20005}}),
              "[SETTINGS_SERVER]\r\nurl=https://127.0.0.1:" + std::to_string(server.port()) + "/\r\na=56\r\nb=78\r\n");
    const auto before = b.file_bytes();
    dova::http::curl_transport curl(certificate.cert, dova::http::curl_transport::default_time_limit, RequestMayGoOn);
    // A second exchange over the same machine's files and tables, with curl in place of the
    // recording transport and the request run as long work.
    settings_exchange x{curl, b.files, b.layer_ini, b.layer_types, b.settings, b.shortcuts, nullptr,
                        RunRequestAsLongWork};
    b.boxes.answers = {ui::id_yes};

    // The zero time means Esc has not been pressed yet; the timer reads it to press once only, and
    // the check after the download reads it to see that the strip appeared.
    std::chrono::steady_clock::time_point pressed{};
    QTimer watch;
    // DownloadUserSettings does not return until the request ends, so the key press has to come
    // from a timer that fires while it waits. The picture is taken first, as the strip may be gone
    // after Esc.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        dlg_prc* strip = process_progress().window();
        if (pressed != std::chrono::steady_clock::time_point{} || !strip || !strip->isVisible()) return;
        dova::test::save_screenshot(*strip, "settings_exchange_progress_strip");
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, {});
        QCoreApplication::sendEvent(strip, &esc);
        pressed = std::chrono::steady_clock::now();
    });
    watch.start(20);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(DownloadUserSettings(x));
    const auto ended = std::chrono::steady_clock::now();
    const std::string said = testing::internal::GetCapturedStdout();
    watch.stop();
    // Checked before the time difference, which would mean nothing if pressed were still zero.
    ASSERT_NE(pressed, std::chrono::steady_clock::time_point{}) << "the progress strip never showed";
    EXPECT_LT(ended - pressed, 5s);
    // The false result proves little by itself, since a body of x characters is no valid package.
    // This message shows that the request was stopped, not that a finished reply was refused.
    EXPECT_NE(said.find("settings download: stopped"), std::string::npos) << said;
    EXPECT_EQ(b.file_bytes(), before);
    // One request also means that the stopped download was not tried again.
    EXPECT_EQ(server.requests().size(), 1u);
}
