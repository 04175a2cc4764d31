/*
 * Checks what the about dialog shows and the functions that supply it: the version line, a file's
 * date, and the text file read up to a byte limit. The functions are tested directly first. Then
 * the dialog is built, given its text file and lookup before it is shown, read back through
 * control ids and grabbed pixels, and closed. The fixture supplies a folder with the text file's
 * path, the settings loaded from an ini path in that folder, and the recorder of lookups.
 */
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/time.h>

#include "fs/fs.h"
#include "recorded_lookup.h"
#include "services/about_dialog.h"
#include "test_support.h"
#include "ui/main_window.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;
using dlg = CAboutDlg;

namespace {

class AboutDialog : public testing::Test {
protected:
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    fs::path text_file = folder.path() / "About.txt";
    CIni env;
    dova::test::recorded_lookup lookups;

    void SetUp() override {
        env.SetMakeFolderOnSave(true);
        testing::internal::CaptureStdout();  // the missing file is traced
        env.Load(folder.path() / "userfiles" / "env_dova.ini");
        testing::internal::GetCapturedStdout();
    }
    // A failed ASSERT returns from this helper alone, so the calling test still runs on, with the
    // failure recorded.
    void write(const std::string& bytes) { ASSERT_TRUE(dova::platform::save_file_atomically(text_file, bytes)); }
};

TEST_F(AboutDialog, VersionOfTheProjectAndDateOfTheProgramFile) {
    // The project's three numbers and a fourth, 0.
    EXPECT_EQ(AboutVersionText(), u"Version: " + QString(DOVA_PROJECT_VERSION ".0").toStdU16String());

    const fs::path program = folder.path() / "program";
    ASSERT_TRUE(dova::platform::save_file_atomically(program, "x"));
    // utimes takes the access time first and the modification time second. The expected text is in
    // UTC, so a conversion to local time would fail on a machine in another zone.
    const timeval times[2] = {{1700000000, 0}, {1700000000, 0}};  // 2023-11-14 22:13:20 UTC
    ASSERT_EQ(::utimes(program.c_str(), times), 0);
    EXPECT_EQ(AboutDateText(program), u"Date: 2023-11-14 22:13:20");
    EXPECT_EQ(AboutDateText(folder.path() / "missing"), u"");

    // The program's own file, through its link in /proc.
    struct stat own {};
    // stat follows the link, so st_mtime belongs to the executable; lstat would give the link's
    // own time.
    ASSERT_EQ(::stat("/proc/self/exe", &own), 0);
    std::tm utc{};
    ASSERT_NE(::gmtime_r(&own.st_mtime, &utc), nullptr);
    char expected[40];
    std::strftime(expected, sizeof expected, "Date: %Y-%m-%d %H:%M:%S", &utc);
    EXPECT_EQ(QString::fromStdU16String(AboutDateText("/proc/self/exe")), QString::fromLatin1(expected));
}

TEST_F(AboutDialog, TextFileReadUpToItsLimit) {
    // The limit counts bytes, and CR LF uses up one: 1000 a's and the line end take 1001, which
    // leaves max_about_bytes - 1001 for the b's. The pair D6 D0 is one character in code page 936.
    // With one byte left just its first half fits and it is dropped; with two left it stays.
    struct row {
        const char* name;
        std::string bytes;
        std::u16string text;
    } rows[] = {
        {"3000 bytes", std::string(3000, 'a'), std::u16string(max_about_bytes, u'a')},
        {"CR LF counts one byte", std::string(1000, 'a') + "\r\n" + std::string(1500, 'b'),
         std::u16string(1000, u'a') + u"\n" + std::u16string(max_about_bytes - 1001, u'b')},
        {"a character cut at the limit is dropped", std::string(max_about_bytes - 1, 'a') + "\xD6\xD0",
         std::u16string(max_about_bytes - 1, u'a')},
        {"a whole one at the limit stays", std::string(max_about_bytes - 2, 'a') + "\xD6\xD0",
         std::u16string(max_about_bytes - 2, u'a') + u"中"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        write(r.bytes);
        EXPECT_EQ(ReadAboutText(text_file), r.text);
    }
    EXPECT_EQ(ReadAboutText(folder.path() / "missing.txt"), u"");
}

TEST_F(AboutDialog, ShowsIconVersionDateAndTextLines) {
    write("first\nsecond\r\nthird\n\nfifth");
    QPixmap icon(32, 32);
    icon.fill(Qt::red);
    dlg d(QIcon(icon), env);
    d.about_file = text_file;
    d.lookup = lookups.fn();
    d.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(d.text(dlg::id_version), QString::fromStdU16String(AboutVersionText()));
    EXPECT_EQ(d.text(dlg::id_date), QString::fromStdU16String(AboutDateText("/proc/self/exe")));
    const auto* text = static_cast<QPlainTextEdit*>(d.item(dlg::id_text));
    ASSERT_EQ(text->blockCount(), 5);
    EXPECT_EQ(text->document()->findBlockByNumber(1).text(), "second");
    EXPECT_EQ(text->document()->findBlockByNumber(3).text(), "");
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(lookups.keys(u"CAboutDlg"), dova::test::template_keys(1, 3));

    // The icon, centred in its control.
    const QWidget* picture = d.item(-1);
    // geometry() is relative to the parent, so these pixel positions match the grabbed image as
    // long as the picture sits directly in the dialog.
    const QImage shot = d.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(picture->geometry().center())), QColor(Qt::red));
    EXPECT_NE(QColor(shot.pixel(picture->geometry().left() + 2, picture->geometry().center().y())),
              QColor(Qt::red));
    dova::test::save_screenshot(d, "about_dialog");

    dova::test::click(d, 1);
    EXPECT_EQ(d.result(), 1);
    EXPECT_TRUE(env.Lookup("all_win_pos", "CAboutDlg_L").has_value());

    // A missing file: an empty text. Without an icon, the main window's.
    QWidget main;
    QPixmap blue(16, 16);
    blue.fill(Qt::blue);
    main.setWindowIcon(QIcon(blue));
    ui::set_main_window(&main);
    dlg empty({}, env);
    // Cleared before the dialog is shown, so the blue icon found below must have been taken during
    // construction. It also keeps the pointer from outliving the local window.
    ui::set_main_window(nullptr);
    empty.about_file = folder.path() / "missing.txt";
    empty.lookup = lookups.fn();
    empty.show();
    EXPECT_EQ(empty.text(dlg::id_text), "");
    const QImage empty_shot = empty.grab().toImage();
    EXPECT_EQ(QColor(empty_shot.pixel(empty.item(-1)->geometry().center())), QColor(Qt::blue));
    empty.reject();
    // QDialog's own code for a reject is 0; this dialog reports 2.
    EXPECT_EQ(empty.result(), 2);
}

}  // namespace
