#pragma once

#include <QIcon>

#include <filesystem>
#include <string>

#include "services/dialog_texts.h"
#include "services/ini_store.h"
#include "ui/dlg_base.h"

// "Version: a.b.c.d" of the program's version.
std::u16string AboutVersionText();
// "Date: yyyy-mm-dd hh:mm:ss" of the file's last write, in UTC; empty when
// its time cannot be read.
std::u16string AboutDateText(const std::filesystem::path& program_file);
// The start of the free text file: at most max_about_bytes after CR LF
// became LF, a double-byte character cut at the end dropped, as UTF-16.
// Empty when the file cannot be read.
inline constexpr std::size_t max_about_bytes = 2040;
std::u16string ReadAboutText(const std::filesystem::path& file);

// The program's icon, version, build date and the text of About.txt.
class CAboutDlg : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 156;
    enum : int { id_version = 1235, id_date = 1236, id_text = 1234 };

    // icon: the window icon; a null one takes the main window's (or the
    // application's while there is none).
    explicit CAboutDlg(const QIcon& icon = {}, QWidget* parent = nullptr);
    CAboutDlg(const QIcon& icon, CIni& env_ini, QWidget* parent = nullptr);

    text_lookup lookup;  // empty: the program's language table
    std::filesystem::path about_file;    // empty: About.txt of the program folder
    std::filesystem::path program_file = "/proc/self/exe";

protected:
    void showEvent(QShowEvent* event) override;
    void on_ok() override;
    void on_cancel() override;

private:
    CIni& env_ini_;
    bool initialised_ = false;
};
