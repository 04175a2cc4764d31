/*
 * Fills an about dialog with an icon, a version, a file date and the start of a text file. The
 * constructor sets up the picture and the text box, and the first showEvent supplies the texts, so
 * lookup, program_file and about_file take effect only when set before that show. on_ok and
 * on_cancel store the window position that the first show restores, both through env_ini_.
 */
#include "services/about_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

#include <cstdio>
#include <ctime>
#include <sys/stat.h>

#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "services/gbk_text.h"
#include "services/main_settings.h"
#include "services/settings_files.h"
#include "services/window_pos.h"
#include "ui/main_window.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CAboutDlg;

constexpr char16_t section[] = u"CAboutDlg";
constexpr char position_name[] = "CAboutDlg";
constexpr int icon_px = 32;

// The ids tie the rows to the code: the constructor fetches the picture by -1, and showEvent fills
// the version, date and text rows by theirs.
constexpr ui::control_row rows[] = {
    {1, control_kind::push, "OK", dlu_rect{105, 144, 50, 14}},
    {-1, control_kind::picture, "", dlu_rect{7, 7, 246, 26}},
    {dlg::id_version, control_kind::static_text, "Version", dlu_rect{7, 38, 246, 10}},
    {dlg::id_date, control_kind::static_text, "Date", dlu_rect{7, 50, 246, 10}},
    {dlg::id_text, control_kind::edit_multi, "", dlu_rect{7, 64, 246, 74}},
};
constexpr ui::dialog_template about_template{dlg::template_id, "DOVA", {0, 0, 260, 165}, rows};

// Widens char by char without decoding, which is right for ASCII only; text from a file goes
// through GbkToWide instead.
std::u16string ascii_wide(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

std::u16string AboutVersionText() {
    char text[80];
    std::snprintf(text, sizeof text, "Version: %d.%d.%d.%d", DOVA_VERSION_MAJOR, DOVA_VERSION_MINOR,
                  DOVA_VERSION_PATCH, DOVA_VERSION_TWEAK);
    return ascii_wide(text);
}

std::u16string AboutDateText(const std::filesystem::path& program_file) {
    struct stat status {};
    // stat follows symbolic links, so the default /proc/self/exe gives the time of the running
    // program's own file.
    if (::stat(program_file.c_str(), &status) != 0) return {};
    std::tm utc{};
    if (!::gmtime_r(&status.st_mtime, &utc)) return {};
    char text[80];
    std::snprintf(text, sizeof text, "Date: %04d-%02d-%02d %02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return ascii_wide(text);
}

std::u16string ReadAboutText(const std::filesystem::path& file) {
    // Enough raw bytes for the limit even when every line ends in CR LF.
    const auto raw = dova::platform::read_file_start(file, 2 * max_about_bytes + 1);
    if (!raw) return {};
    std::string text;
    text.reserve(raw->size());
    for (std::size_t i = 0; i < raw->size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone one, or one that ends the bytes read,
        // stays. With 4081 raw bytes at most 2040 can go this way, so 2041 or more remain and the
        // limit is still reached.
        if ((*raw)[i] == '\r' && i + 1 < raw->size() && (*raw)[i + 1] == '\n') continue;
        text.push_back((*raw)[i]);
    }
    // The limit counts GBK bytes, so the cut has to come before the conversion.
    return GbkToWide(cut_gbk_text(text, max_about_bytes));
}

CAboutDlg::CAboutDlg(const QIcon& icon, QWidget* parent) : CAboutDlg(icon, GetEnvIni(), parent) {}

// env_ini is kept as a reference and used again on closing, so it must outlive the dialog.
CAboutDlg::CAboutDlg(const QIcon& icon, CIni& env_ini, QWidget* parent)
    : dlg_base(about_template, parent), env_ini_(env_ini) {
    auto* picture = static_cast<QLabel*>(item(-1));
    picture->setAlignment(Qt::AlignCenter);
    const QWidget* main = ui::main_window();
    const QIcon shown = !icon.isNull() ? icon : main ? main->windowIcon() : QApplication::windowIcon();
    picture->setPixmap(shown.pixmap(icon_px, icon_px));
    auto* text = static_cast<QPlainTextEdit*>(item(id_text));
    text->setReadOnly(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void CAboutDlg::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    // A dialog can be shown more than once; without this a later show would read the files again
    // and move the window back to its stored position.
    if (initialised_) return;
    initialised_ = true;
    // Translation runs first, so that the composed version and date are the last texts set on
    // their controls.
    TranslateDialogTextsBy(*this, section, lookup);
    set_text(id_version, QString::fromStdU16String(AboutVersionText()));
    set_text(id_date, QString::fromStdU16String(AboutDateText(program_file)));
    RestoreWindowPos(*this, position_name, env_ini_);
    const auto file = about_file.empty() ? dova::platform::program_folder() / "About.txt" : about_file;
    set_text(id_text, QString::fromStdU16String(ReadAboutText(file)));
}

void CAboutDlg::on_ok() {
    SaveWindowPos(*this, position_name, env_ini_);
    dlg_base::on_ok();
}

void CAboutDlg::on_cancel() {
    SaveWindowPos(*this, position_name, env_ini_);
    dlg_base::on_cancel();
}
