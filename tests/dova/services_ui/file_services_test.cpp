/*
 * Checks the file dialog functions, which take and return strings in code page 936, the conversion
 * of filter pairs into Qt's filter text, and the real Qt dialog. The fixture swaps in scripted
 * file dialogs and a scripted message box: a test sets the answer, calls the function, then
 * examines the result and the recorded request. The last tests keep the real dialog and operate it
 * from a callback handed to the scripted modal runner before the dialog is opened.
 */
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "services/file_services.h"
#include "text/text.h"
#include "ui/main_window.h"
#include "ui_test_support.h"

namespace {

using dova::platform::utf16_to_gbk;

// File dialogs that answer from a script and record what they were asked.
class scripted_file_dialogs final : public ui::file_dialogs {
public:
    struct request {
        // Kept as received, so a test can tell an owner filled in by the function from one it
        // passed itself.
        QWidget* parent = nullptr;
        QString caption, folder, filter, file_name;
    };
    std::vector<request> asked;
    // No value means the user cancelled. The answer is not used up by a call; it stays until a
    // test replaces it.
    std::optional<QStringList> answer;

    std::optional<QString> open_file(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter) override {
        asked.push_back({parent, caption, folder, filter, {}});
        return first();
    }
    std::optional<QStringList> open_files(QWidget* parent, const QString& caption, const QString& folder,
                                          const QString& filter) override {
        asked.push_back({parent, caption, folder, filter, {}});
        return answer;
    }
    std::optional<QString> save_file(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter, const QString& file_name) override {
        asked.push_back({parent, caption, folder, filter, file_name});
        return first();
    }
    // Always cancels and records nothing.
    std::optional<QString> choose_folder(QWidget*, const QString&, const QString&) override { return std::nullopt; }

private:
    // The single-file calls take the first name of the answer; an empty list counts as a cancel,
    // just like no value.
    std::optional<QString> first() const {
        if (!answer || answer->isEmpty()) return std::nullopt;
        return answer->front();
    }
};

struct file_services_fixture : ::testing::Test {
    // Members are destroyed in reverse order, so each scoped replacement ends before the object it
    // was given. Keep dialogs before use_dialogs and box before use_box.
    scripted_file_dialogs dialogs;
    ui::scoped_file_dialogs use_dialogs{dialogs};
    dova::test::scripted_box box;
    ui::scoped_message_box use_box{box};
    const ui::file_filter gerber[2] = {{u"Gerber", u"*.gbr;*.gtl"}, {u"All files", u"*.*"}};
};

TEST_F(file_services_fixture, SavePathsComeBackInCodePage936) {
    struct row {
        const char* name;
        QString chosen;
        std::string expected;
    };
    // The root row would catch a folder and name joined with a doubled slash. In the Chinese row
    // the dialog's name, written here as three UTF-8 bytes per character, must come back as two
    // bytes each in code page 936.
    const row rows[] = {
        {"nested", "/x/a/b.txt", "/x/a/b.txt"},
        {"root", "/b.txt", "/b.txt"},
        {"chinese", QString::fromUtf8("/x/\xe9\xa1\xb6\xe5\xb1\x82.gbr"), utf16_to_gbk(u"/x/\u9876\u5c42.gbr")},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        dialogs.answer = QStringList{r.chosen};
        std::string result;
        EXPECT_EQ(ShowSaveFileDialog(nullptr, "Save", "", gerber, result, "b.txt"), 1);
        EXPECT_EQ(result, r.expected);
    }
    const auto& asked = dialogs.asked.back();
    EXPECT_EQ(asked.caption, "Save");
    EXPECT_EQ(asked.folder, "");
    EXPECT_EQ(asked.file_name, "b.txt");
    // Semicolons become spaces, "*.*" becomes "*", and a line break separates the entries.
    EXPECT_EQ(asked.filter, "Gerber (*.gbr *.gtl)\nAll files (*)");
}

TEST_F(file_services_fixture, TextsGoInFromCodePage936AndTheOwnerIsTheMainWindow) {
    QWidget main;
    ui::set_main_window(&main);
    dialogs.answer = QStringList{"/x/a.gbr"};
    std::string result;
    const std::string title = utf16_to_gbk(u"\u6253\u5f00");  // "open"
    const std::string folder = utf16_to_gbk(u"/\u677f");
    EXPECT_EQ(ShowOpenFileDialog(nullptr, title, folder, gerber, result), 1);
    // A null owner is replaced by the main window; the second call shows that an owner passed in
    // is kept.
    EXPECT_EQ(dialogs.asked.back().parent, &main);
    EXPECT_EQ(dialogs.asked.back().caption, QString::fromStdU16String(u"\u6253\u5f00"));
    EXPECT_EQ(dialogs.asked.back().folder, QString::fromStdU16String(u"/\u677f"));

    QWidget own;
    EXPECT_EQ(ShowOpenFileDialog(&own, title, folder, gerber, result), 1);
    EXPECT_EQ(dialogs.asked.back().parent, &own);
    // The main window is a local of this test, so the global pointer must be cleared before it is
    // destroyed.
    ui::set_main_window(nullptr);
}

TEST_F(file_services_fixture, SeveralFilesInDialogOrder) {
    dialogs.answer = QStringList{"/j/c.gtl", "/j/a.gbl", "/j/b.drl"};
    // The old entry shows that results are replaced, not appended to. The second call then shrinks
    // the list from three names to one, and the return value is the number of names.
    std::vector<std::string> results{"old"};
    EXPECT_EQ(ShowOpenFileDialog(nullptr, "Open", "/j", gerber, results), 3);
    EXPECT_EQ(results, (std::vector<std::string>{"/j/c.gtl", "/j/a.gbl", "/j/b.drl"}));

    dialogs.answer = QStringList{"/j/one.gtl"};
    EXPECT_EQ(ShowOpenFileDialog(nullptr, "Open", "/j", gerber, results), 1);
    EXPECT_EQ(results, std::vector<std::string>{"/j/one.gtl"});
}

TEST_F(file_services_fixture, CancelLeavesTheResult) {
    // A cancel returns 0, leaves the caller's strings as they were and shows no message.
    dialogs.answer.reset();
    std::string result = "kept";
    std::vector<std::string> results{"kept"};
    EXPECT_EQ(ShowSaveFileDialog(nullptr, "Save", "/x", gerber, result), 0);
    EXPECT_EQ(ShowOpenFileDialog(nullptr, "Open", "/x", gerber, result), 0);
    EXPECT_EQ(ShowOpenFileDialog(nullptr, "Open", "/x", gerber, results), 0);
    EXPECT_EQ(result, "kept");
    EXPECT_EQ(results, std::vector<std::string>{"kept"});
    EXPECT_TRUE(box.texts.empty());
}

TEST_F(file_services_fixture, ANameOutsideCodePage936IsRefusedNeverTurnedIntoQuestionMarks) {
    // This character has no code in page 936, so the path cannot be returned without loss. The
    // call shows a message naming the path, returns 0 and leaves the result untouched.
    const QString smiley = QString::fromUtf8("/x/\xf0\x9f\x98\x80.gbr");
    std::string result = "kept";
    dialogs.answer = QStringList{smiley};
    box.expect(ui::id_ok);
    EXPECT_EQ(ShowSaveFileDialog(nullptr, "Save", "", gerber, result), 0);
    box.expect(ui::id_ok);
    EXPECT_EQ(ShowOpenFileDialog(nullptr, "Open", "", gerber, result), 0);
    EXPECT_EQ(result, "kept");

    std::vector<std::string> results{"kept"};
    // One name that cannot be converted refuses the whole selection: /x/a.gbr alone would pass,
    // yet nothing is stored.
    dialogs.answer = QStringList{"/x/a.gbr", smiley};
    box.expect(ui::id_ok);
    EXPECT_EQ(ShowOpenFileDialog(nullptr, "Open", "", gerber, results), 0);
    EXPECT_EQ(results, std::vector<std::string>{"kept"});

    // One message for each of the three refused calls; the size must be right before the texts are
    // searched.
    ASSERT_EQ(box.texts.size(), 3u);
    for (const QString& text : box.texts) EXPECT_TRUE(text.contains(smiley)) << text.toStdString();
}

TEST(FileFilterText, PairsBecomeQtFilters) {
    struct row {
        const char* name;
        std::vector<ui::file_filter> filters;
        QString expected;
    };
    // Patterns are split at semicolons, trimmed, and dropped when blank: " *.txt ; ;*.csv;" yields
    // four parts, two of them blank, and ends as "*.txt *.csv". "*.*" turns into "*" because Qt
    // would match it only against names with a dot. An entry without a description is its bare
    // pattern, and one without a pattern vanishes along with its line break.
    const std::vector<row> rows = {
        {"one pattern", {{u"Drill", u"*.drl"}}, "Drill (*.drl)"},
        {"several patterns", {{u"Gerber", u"*.gbr;*.gtl;*.gbl"}}, "Gerber (*.gbr *.gtl *.gbl)"},
        {"all files need no dot", {{u"All", u"*.*"}}, "All (*)"},
        {"spaces and empty parts", {{u" Text ", u" *.txt ; ;*.csv;"}}, "Text (*.txt *.csv)"},
        {"two entries", {{u"XY", u"*.xy"}, {u"All", u"*.*"}}, "XY (*.xy)\nAll (*)"},
        {"no description", {{u"", u"*.odb"}}, "*.odb"},
        {"no pattern is left out", {{u"Nothing", u""}, {u"Zip", u"*.zip"}}, "Zip (*.zip)"},
        {"none", {}, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ui::file_filter_text(r.filters), r.expected);
    }
}

// Clicks the dialog's Save or Open button, as the user would.
void press_accept(QFileDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    // The button is found by role, since its label differs between saving and opening. The return
    // ends the helper at the first match, so the FAIL below is reached only when there is none.
    for (QAbstractButton* b : buttons->buttons())
        if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) return QTest::mouseClick(b, Qt::LeftButton);
    FAIL() << "no accept button";
}

// The real dialog: saving over an existing file asks first, and No keeps the
// dialog open for another name.
TEST(QtFileDialog, SavingOverAnExistingFileAsks) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile existing(folder.filePath("a.gbr"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner(runner);
    dova::test::scripted_box box;
    ui::scoped_message_box use_box(box);
    // Registered before save_file is called, because that call does not return until the dialog
    // has closed; the dialog is operated from in here.
    runner.expect([&](QDialog& d) {
        auto& dialog = static_cast<QFileDialog&>(d);
        // press_accept looks for a Qt button box inside the dialog, which a native dialog would
        // not have.
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        // Both sides are made canonical, since the temporary folder may be reached through a
        // symbolic link.
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        EXPECT_EQ(dialog.nameFilters(), (QStringList{"Gerber (*.gbr)", "All (*)"}));
        dova::test::save_screenshot(dialog, "file_dialog_save");

        // The answer has to be queued before the click, because the question is asked while the
        // click is being handled.
        box.expect(ui::id_no);
        press_accept(dialog);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(box.texts.size(), 1u);
        EXPECT_TRUE(box.texts[0].contains("a.gbr"));

        // No left the dialog open with its name, so a second press asks again; hence two messages
        // by the end.
        box.expect(ui::id_yes);
        press_accept(dialog);
    });
    const ui::file_filter filters[] = {{u"Gerber", u"*.gbr"}, {u"All", u"*.*"}};
    const auto chosen = ui::current_file_dialogs().save_file(nullptr, "Save", folder.path(),
                                                             ui::file_filter_text(filters), "a.gbr");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QFileInfo(*chosen).canonicalFilePath(), QFileInfo(existing).canonicalFilePath());
    EXPECT_EQ(box.texts.size(), 2u);
    EXPECT_TRUE(runner.done());
}

TEST(QtFileDialog, ANewNameIsTakenWithoutAQuestion) {
    QTemporaryDir folder;
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner(runner);
    dova::test::scripted_box box;
    ui::scoped_message_box use_box(box);
    // No message box answer is queued here, and the empty list of texts below confirms that no
    // question came up.
    runner.expect([&](QDialog& d) { press_accept(static_cast<QFileDialog&>(d)); });
    const auto chosen = ui::current_file_dialogs().save_file(nullptr, "Save", folder.path(), "", "new.gbr");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QFileInfo(*chosen).fileName(), "new.gbr");
    EXPECT_TRUE(box.texts.empty());

    // A start folder that does not exist leaves the dialog's own.
    runner.expect([&](QDialog& d) {
        EXPECT_TRUE(QDir(static_cast<QFileDialog&>(d).directory()).exists());
        d.reject();
    });
    // The callback rejects the dialog, which must come back as no value, not as an empty name.
    EXPECT_FALSE(ui::current_file_dialogs().open_file(nullptr, "Open", folder.filePath("missing"), "").has_value());
}

}  // namespace
