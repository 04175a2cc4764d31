// The layer export dialog and the Gerber number format dialog offscreen,
// driven by control id, with scripted modal runs, boxes and folder choice.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/layers/gerber_format.h"
#include "dialogs/layers/layer_export.h"
#include "fs/fs.h"
#include "layer_dialog_test_support.h"
#include "recorded_lookup.h"
#include "shell/output/gerber_out_settings.h"
#include "test_support.h"
#include "ui_test_support.h"

namespace {

using dlg = CForm_expert_sel_lay_path;
using fmt = CGBR_Out_fmt_form;
using dova::test::click;
namespace fs = std::filesystem;

// Folder choices answered from a list; every request kept as "caption | folder".
class scripted_folders final : public ui::file_dialogs {
public:
    // Used from the front, one per request; a nullopt entry plays a cancelled dialog, and an entry
    // left over fails the fixture's destructor.
    std::deque<std::optional<QString>> answers;
    std::vector<std::string> asked;

    std::optional<QString> choose_folder(QWidget*, const QString& caption, const QString& folder) override {
        // Recorded before the answers are looked at, so an unexpected request still shows up in
        // the list.
        asked.push_back((caption + " | " + folder).toStdString());
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected folder dialog";
            return std::nullopt;
        }
        const std::optional<QString> a = answers.front();
        answers.pop_front();
        return a;
    }
    // The open and save dialogs have no script: a call fails the test and returns nullopt, as if
    // cancelled, so the run goes on without blocking.
    std::optional<QString> open_file(QWidget*, const QString&, const QString&, const QString&) override {
        ADD_FAILURE() << "unexpected open dialog";
        return std::nullopt;
    }
    std::optional<QStringList> open_files(QWidget*, const QString&, const QString&, const QString&) override {
        ADD_FAILURE() << "unexpected open dialog";
        return std::nullopt;
    }
    std::optional<QString> save_file(QWidget*, const QString&, const QString&, const QString&,
                                     const QString&) override {
        ADD_FAILURE() << "unexpected save dialog";
        return std::nullopt;
    }
};

// Binary mode keeps line endings as stored, which the byte-for-byte comparisons depend on. A file
// that can't be opened reads as an empty string.
std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A settings file in a temporary folder.
struct settings_file {
    // The temporary stream closes at the end of its statement, so the text is on disk before Load
    // reads it. Capturing stdout keeps anything Load prints out of the test log.
    explicit settings_file(const std::string& text = "\n") {
        std::ofstream(path(), std::ios::binary) << text;
        testing::internal::CaptureStdout();
        ini.Load(path());
        testing::internal::GetCapturedStdout();
    }
    fs::path path() const { return folder.path() / "env_dova.ini"; }
    std::string bytes() const { return file_bytes(path()); }

    // Declared before ini, so the folder outlives it: members are destroyed in reverse order.
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni ini;
};

class LayerExportDialog : public ::testing::Test {
protected:
    LayerExportDialog() {
        form.layer_count = 4;
        // Nine choices for four layers: OK writes the checks into the first four and the other
        // five stay 0, as the accepted export below expects.
        form.choices.assign(9, 0);
        dlg::links l;
        l.settings = &settings.ini;
        l.lookup = lookups.fn();
        l.last_save_folder = settings.folder.path().string();
        // The last name's bytes are not code page 936 text.
        d = std::make_unique<dlg>(form, std::vector<std::string>{"PADS", "ReadyPads", "top.art", "b\xff"}, l);
        d->show();
    }
    // Runs after each test body, so a scripted answer that the dialog never asked for fails the
    // test too.
    ~LayerExportDialog() override {
        EXPECT_TRUE(runner.done()) << "a scripted modal run was left";
        EXPECT_TRUE(folders.answers.empty()) << "a scripted folder choice was left";
    }
    QLineEdit& editor() const { return d->editor(); }
    // The editor starts one pixel right of a square as wide as the row is high, and is two pixels
    // taller than the row. A row at (0, 40), 200 wide and 20 high, gives (21, 40) with size 179 by
    // 22.
    QRect expected_editor(int row) const {
        const QRect r = d->list().item_rect(row);
        const int h = r.height();
        return {r.left() + h + 1, r.top(), r.width() - h - 1, h + 2};
    }

    // Order matters: d comes last and is destroyed first, while the settings it points to and the
    // scripted runner, boxes and folders are still alive. Each scoped replacement likewise follows
    // the object it refers to.
    settings_file settings;
    dova::test::recorded_lookup lookups;
    layer_export_form form;
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    dova::test::scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
    scripted_folders folders;
    ui::scoped_file_dialogs use_folders{folders};
    std::unique_ptr<dlg> d;
};

TEST_F(LayerExportDialog, OpensWithEveryLayerUncheckedAndTheLastSaveFolder) {
    EXPECT_EQ(lookups.keys(u"CForm_expert_sel_lay_path"), dova::test::template_keys(6, 1));
    EXPECT_EQ(d->windowTitle(), "Export layers to Gerber");
    EXPECT_EQ(dova::test::row_texts(d->list()),
              (std::vector<QString>{"PADS", "ReadyPads", "top.art", QString::fromUtf16(u"b\uFFFD")}));
    EXPECT_TRUE(dova::test::checked_rows(d->list()).empty());
    EXPECT_EQ(d->text(dlg::id_folder).toStdString(), settings.folder.path().string());
    EXPECT_FALSE(editor().isVisible());

    click(*d, dlg::id_select_all);
    EXPECT_EQ(dova::test::checked_rows(d->list()), (std::vector<int>{0, 1, 2, 3}));
    dova::test::save_screenshot(*d, "gerber_export_dialog");
    click(*d, dlg::id_clear_all);
    EXPECT_TRUE(dova::test::checked_rows(d->list()).empty());
    // A tick by hand reaches the form.
    dova::test::tick(d->list(), 2);
    EXPECT_TRUE(d->edit().checked(2));
}

TEST_F(LayerExportDialog, TheEditorCoversTheSelectedRowRightOfItsCheck) {
    for (int row : {0, 3}) {
        SCOPED_TRACE(row);
        dova::test::select(d->list(), row);
        EXPECT_EQ(d->edit().edit_row(), row);
        EXPECT_EQ(editor().parentWidget(), d->list().viewport());
        EXPECT_EQ(editor().geometry(), expected_editor(row));
        EXPECT_TRUE(editor().isVisible());
        // The whole name is selected, so the first typed character replaces it; the rename tests
        // below rely on this.
        EXPECT_EQ(editor().selectedText(), d->list().item(row)->text());
        EXPECT_EQ(d->focusWidget(), &editor());
    }
    dova::test::save_screenshot(*d, "gerber_export_dialog_rename");
}

TEST_F(LayerExportDialog, KeysCarryTheRenameAndEnterNeverClosesTheDialog) {
    dova::test::tick(d->list(), 1);
    dova::test::select(d->list(), 1);
    // Typing over the selected "ReadyPads" leaves just "top2"; Down then commits it and opens row
    // 2, while the check stays on row 1.
    QTest::keyClicks(&editor(), "top2");
    QTest::keyClick(&editor(), Qt::Key_Down);
    EXPECT_EQ(d->list().item(1)->text(), "top2");
    EXPECT_EQ(d->edit().edit_row(), 2);
    EXPECT_EQ(editor().selectedText(), "top.art");
    EXPECT_EQ(dova::test::checked_rows(d->list()), (std::vector<int>{1}));

    // The key-down of Enter closes nothing; its key-up moves on.
    QTest::keyPress(&editor(), Qt::Key_Return);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->result(), 0);
    EXPECT_EQ(d->edit().edit_row(), 2);
    QTest::keyRelease(&editor(), Qt::Key_Return);
    EXPECT_EQ(d->edit().edit_row(), 3);
    // Esc in the editor must not reach the dialog as a cancel.
    QTest::keyClick(&editor(), Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());

    // Up commits and moves back; Enter on the last row leaves none in edit.
    QTest::keyClicks(&editor(), "bot");
    QTest::keyClick(&editor(), Qt::Key_Up);
    EXPECT_EQ(d->list().item(3)->text(), "bot");
    EXPECT_EQ(d->edit().edit_row(), 2);
    QTest::keyClick(&editor(), Qt::Key_Down);
    // A full press and release on row 3, the last one: there is no row 4, so the edit row and the
    // selection both become -1 and the editor hides.
    QTest::keyClick(&editor(), Qt::Key_Return);
    EXPECT_EQ(d->edit().edit_row(), -1);
    EXPECT_FALSE(editor().isVisible());
    EXPECT_EQ(d->selected_row(), -1);
    EXPECT_EQ(dova::test::row_texts(d->list()), (std::vector<QString>{"PADS", "top2", "top.art", "bot"}));
}

TEST_F(LayerExportDialog, OkRefusesAMissingFolderAndKeepsTheNameStillInTheEditor) {
    dova::test::tick(d->list(), 2);
    dova::test::select(d->list(), 2);
    // No key commits this name, so OK itself has to take "x" from the open editor.
    QTest::keyClicks(&editor(), "x");
    const std::string missing = (settings.folder.path() / "missing").string();
    d->set_text(dlg::id_folder, QString::fromStdString(missing));
    // Queued before the click, because the box is shown and answered while the click is still
    // being handled.
    boxes.expect(ui::id_ok);
    click(*d, 1);
    EXPECT_EQ(boxes.texts, (std::vector<QString>{"path does not exist "}));
    EXPECT_TRUE(d->isVisible());
    // A refused folder leaves the caller's form untouched, names included.
    EXPECT_TRUE(form.names.empty());

    const fs::path out = settings.folder.path() / "out";
    fs::create_directory(out);
    d->set_text(dlg::id_folder, QString::fromStdString(out.string()));
    click(*d, 1);
    EXPECT_EQ(d->result(), ui::id_ok);
    EXPECT_EQ(form.folder, out.u16string());
    // Only row 2 was renamed and ticked, so "top.art" becomes "x" and choices has its single 1 at
    // index 2.
    EXPECT_EQ(form.names, (std::vector<std::u16string>{u"PADS", u"ReadyPads", u"x", u"b\uFFFD"}));
    EXPECT_EQ(form.choices, (std::vector<int32_t>{0, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(settings.ini.Lookup("DOVA_EXP", "gbr_path"), out.string());
}

TEST_F(LayerExportDialog, TheChosenFolderGoesIntoTheEditAndTheSettings) {
    const std::string chosen = (settings.folder.path() / "chosen").string();
    // The first request gets a folder, the second is cancelled.
    folders.answers = {QString::fromStdString(chosen), std::nullopt};
    click(*d, dlg::id_browse);
    EXPECT_EQ(folders.asked.front(), "Select Folder | " + settings.folder.path().string());
    EXPECT_EQ(d->text(dlg::id_folder).toStdString(), chosen);
    // Stored as soon as the folder is chosen; OK has not been clicked.
    EXPECT_EQ(settings.ini.Lookup("DOVA_EXP", "gbr_path"), chosen);
    EXPECT_EQ(lookups.keys(u"DOVA_EXP"), std::vector<std::u16string>{u"sel_path"});
    // Cancelled: the edit keeps its folder.
    click(*d, dlg::id_browse);
    EXPECT_EQ(d->text(dlg::id_folder).toStdString(), chosen);
}

TEST_F(LayerExportDialog, TheFormatButtonRunsTheFormatDialogOverTheSameSettings) {
    // The format dialog runs modally inside the click on id_format, so its script must be in place
    // first. The cast to a reference throws if some other dialog is shown.
    runner.expect([](QDialog& shown) {
        auto& f = dynamic_cast<fmt&>(shown);
        click(f, fmt::id_metric);
        click(f, 1);
    });
    click(*d, dlg::id_format);
    EXPECT_EQ(settings.ini.Lookup("GBR_OUT_PUT", "unit"), "2");
    EXPECT_TRUE(d->isVisible());
}

// --- The number format dialog ---

struct format_case {
    const char* name;
    std::string settings;
    std::function<void(fmt&)> act;  // ends the dialog, or leaves it to be cancelled
    QString int_shown;              // the integer list's text before the dialog ends
    std::string stored;             // the section afterwards; empty: the file unchanged byte for byte
};

// setCurrentIndex doesn't emit activated, which Qt keeps for a user's choice, so it is emitted by
// hand to run the dialog's handler. Indexes count from 0: index 0 of the integer list is 1 digit,
// and index 3 of the decimal list is 4.
void choose(fmt& f, int id, int index) {
    auto* box = qobject_cast<QComboBox*>(f.item(id));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

TEST(GerberFormatDialog, TheIntegerDigitsKeepTheUnitsMinimumAndOnlyOkStores) {
    // Inch needs at least 2 integer digits and Metric at least 3. For "metric 3.4 chosen", the
    // click on Metric raises int_ids from 2 to 3, then index 3 sets deg_ids to 4, and OK stores
    // both with unit=2.
    const std::vector<format_case> rows = {
        {"Metric with 2 switches to 3", "[GBR_OUT_PUT]\nunit=1\nint_ids=2\ndeg_ids=4\n",
         [](fmt& f) { click(f, fmt::id_metric); }, "3", "deg_ids=4 int_ids=3 unit=2"},
        {"1 under Inch switches back to 2", "[GBR_OUT_PUT]\nunit=1\nint_ids=4\ndeg_ids=4\n",
         [](fmt& f) { choose(f, fmt::id_int_digits, 0); }, "2", "deg_ids=4 int_ids=2 unit=1"},
        {"1 under Metric switches back to 3", "[GBR_OUT_PUT]\nunit=2\nint_ids=4\ndeg_ids=4\n",
         [](fmt& f) { choose(f, fmt::id_int_digits, 0); }, "3", "deg_ids=4 int_ids=3 unit=2"},
        {"Inch keeps 2 after Metric", "[GBR_OUT_PUT]\nunit=2\nint_ids=3\ndeg_ids=4\n",
         [](fmt& f) { click(f, fmt::id_inch); choose(f, fmt::id_int_digits, 1); }, "2", "deg_ids=4 int_ids=2 unit=1"},
        {"int_ids 9 opens on 3", "[GBR_OUT_PUT]\nunit=1\nint_ids=9\ndeg_ids=4\n", {}, "3",
         "deg_ids=4 int_ids=3 unit=1"},
        {"metric 3.4 chosen", "[GBR_OUT_PUT]\nunit=1\nint_ids=2\ndeg_ids=5\n",
         [](fmt& f) { click(f, fmt::id_metric); choose(f, fmt::id_dec_digits, 3); }, "3", "deg_ids=4 int_ids=3 unit=2"},
        {"CANCEL", "[GBR_OUT_PUT]\nunit=1\nint_ids=4\ndeg_ids=2\n",
         [](fmt& f) { click(f, fmt::id_metric); click(f, fmt::id_cancel_button); }, "4", ""},
        {"Esc", "[GBR_OUT_PUT]\nunit=1\nint_ids=2\ndeg_ids=2\n",
         [](fmt& f) { click(f, fmt::id_metric); QTest::keyClick(&f, Qt::Key_Escape); }, "3", ""},
        {"no keys: opening stores the defaults", "[DOVA_MAIN]\nx=1\n", {}, "3", "deg_ids=5 int_ids=3 unit=1"},
    };
    for (const format_case& r : rows) {
        SCOPED_TRACE(r.name);
        settings_file s(r.settings);
        // Taken before the dialog exists and again once it is open, so a write made by opening can
        // be told from one made by closing.
        const std::string before = s.bytes();
        dova::test::recorded_lookup lookups;
        fmt f(s.ini, lookups.fn());
        f.show();
        EXPECT_EQ(lookups.keys(u"CGBR_Out_fmt_form"), dova::test::template_keys(13, 2));
        EXPECT_TRUE(f.checked(fmt::id_absolute) && f.checked(fmt::id_no_zeros));
        for (int id : {fmt::id_absolute, fmt::id_incremental, fmt::id_leading, fmt::id_trailing, fmt::id_no_zeros})
            EXPECT_FALSE(f.item(id)->isEnabled()) << id;
        const std::string opened = s.bytes();
        // Rows with {} hold an empty std::function, and calling that would throw.
        if (r.act) r.act(f);
        // The CANCEL and Esc rows have already closed the dialog; the others are ended here, by OK
        // when a stored result is expected. A closed dialog is only hidden, so its list text can
        // still be read.
        if (f.isVisible()) {
            EXPECT_EQ(f.text(fmt::id_int_digits), r.int_shown);
            if (r.stored.empty()) click(f, fmt::id_cancel_button);
            else click(f, 1);
        } else {
            EXPECT_EQ(r.int_shown, f.text(fmt::id_int_digits));
        }
        EXPECT_FALSE(f.isVisible());
        if (r.stored.empty()) {
            EXPECT_EQ(f.result(), ui::id_cancel);
            // Unchanged since opening, and opening changed nothing either, so the Metric click
            // made before cancelling never reached the file.
            EXPECT_EQ(s.bytes(), opened);
            EXPECT_EQ(opened, before);
            continue;
        }
        EXPECT_EQ(f.result(), ui::id_ok);
        std::string section;
        // Joined in the order the section yields its keys, which the expected strings follow:
        // deg_ids, int_ids, unit.
        for (const auto& [key, value] : s.ini.Sections().at("GBR_OUT_PUT"))
            section += (section.empty() ? "" : " ") + key + "=" + value;
        EXPECT_EQ(section, r.stored);
    }
    // OK writes the file once for its three keys.
    settings_file s("[GBR_OUT_PUT]\nunit=1\nint_ids=3\ndeg_ids=5\n");
    int writes = 0;
    // Counts calls and reports success without touching the file. It is set before the dialog is
    // built, so a write on opening would count as well.
    s.ini.SetWriter([&writes](const fs::path&, std::string_view) { return ++writes > 0; });
    fmt f(s.ini, {});
    click(f, fmt::id_metric);
    click(f, 1);
    EXPECT_EQ(writes, 1);
}

TEST(GerberFormatDialog, AnExportReadingFirstStoresTheDialogsDefaults) {
    // Building the dialog and dropping it at once is enough to store the defaults; nothing is
    // shown or clicked.
    settings_file dialog_first("\n");
    { fmt f(dialog_first.ini, {}); }
    settings_file export_first("\n");
    // Starts from the same blank settings, so the three keys must match whichever of the two runs
    // first.
    ReadGerberOutputFormat(export_first.ini, 0);
    for (const char* key : {"unit", "int_ids", "deg_ids"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(dialog_first.ini.Lookup("GBR_OUT_PUT", key), export_first.ini.Lookup("GBR_OUT_PUT", key));
    }
    // Pins a real value, since two missing keys could also compare equal.
    EXPECT_EQ(dialog_first.ini.Lookup("GBR_OUT_PUT", "deg_ids"), "5");
    // The temporary unique_ptr lives to the end of the statement, so the dialog exists while its
    // picture is taken.
    dova::test::save_screenshot(*std::make_unique<fmt>(dialog_first.ini, text_lookup{}), "gerber_format_dialog");
}

}  // namespace
