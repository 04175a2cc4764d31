// The laser output settings dialog offscreen over a settings file and a
// user-files folder of its own: the first start, Save and Enter, the job
// names Save As takes or refuses, an unlisted job file, Delete, and the
// lengths shown in the current unit but kept in the unit they were typed in.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "dialogs/checks/laser_settings.h"
#include "dialogs/layers/lmd_jobs.h"
#include "process/process.h"
#include "services/small_dialogs.h"
#include "test_support.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using dlg = c_dialog_lmd_config_exp;
using dova::test::click;

// The lookup drops its first two arguments and hands back the third, so the texts checked below,
// such as the window title, are the fallbacks passed in by the code that asks.
const text_lookup defaults = [](std::u16string_view, std::u16string_view, std::u16string_view d) {
    return std::u16string(d);
};

// Opened in binary mode so that CR LF pairs reach the comparisons unchanged. A file that cannot be
// opened reads as an empty string.
std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Takes bare names from this folder alone, without going into subfolders; the set makes two
// listings comparable whatever order the directory is walked in.
std::set<std::string> files_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// Python's own INI reader: the sections it finds and the section's keys, or
// the error it stops with; every line must end in CR LF.
std::string python_read(const fs::path& file) {
    dova::platform::process_options o;
    o.capture_output = true;
    // ConfigParser is strict by default, so a section or key written twice stops the script
    // instead of passing. The items are sorted and no newline is added at the end, which lets a
    // test compare the whole output with one fixed string regardless of the order in the file.
    const auto r = dova::platform::run_program(
        "/usr/bin/python3",
        {"-c",
         "import configparser, sys\n"
         "raw = open(sys.argv[1], 'rb').read()\n"
         "assert raw.count(b'\\n') == raw.count(b'\\r\\n') and raw.endswith(b'\\r\\n'), 'line ends'\n"
         "c = configparser.ConfigParser()\n"
         "c.read_string(raw.decode('gbk'))\n"
         "s = c.sections()\n"
         "print(s, sorted(c[s[0]].items()) if s else None, end='')\n",
         file.string()},
        o);
    // Without this, a missing interpreter would show only as a puzzling text mismatch in the
    // caller.
    EXPECT_TRUE(r.started);
    return r.output;
}

// Fixture whose links point at its own members: the dialog works on the same settings and job list
// the test inspects, and the unit is read through a lambda, so a test can assign a new unit and
// open again without rebuilding the links.
class LaserSettingsDialog : public ::testing::Test {
protected:
    LaserSettingsDialog() {
        settings.Load(user.path() / "env_dova.ini");
        links.settings = &settings;
        links.unit_factor = [this] { return unit; };
        links.user_files = user.path();
        links.jobs = &jobs;
        // Once this has run, the first test finds "default" in the list and an empty default.sti
        // on disk, so each test starts with one job and no stored values.
        ListLmdJobs(jobs, user.path());
    }

    // Shown at once because the tests check visibility and send a key press to a field; the caller
    // owns the dialog.
    std::unique_ptr<dlg> open() {
        auto d = std::make_unique<dlg>(links, defaults);
        d->show();
        return d;
    }
    // The cast is dereferenced unchecked, so the id must belong to a combo box.
    static QComboBox& combo(dlg& d, int id) { return *qobject_cast<QComboBox*>(d.item(id)); }
    static std::vector<std::string> listed(dlg& d) {
        std::vector<std::string> names;
        for (int i = 0; i < combo(d, dlg::id_job).count(); ++i)
            names.push_back(combo(d, dlg::id_job).itemText(i).toStdString());
        return names;
    }
    // The order is spot, entry, spacing, large pad; the expected lists rely on it. In the file
    // these are m_leaserdia, m_sticklen, m_linegap and m_largepad.
    static std::vector<std::string> numbers(dlg& d) {
        std::vector<std::string> out;
        for (int id : {dlg::id_spot, dlg::id_entry, dlg::id_spacing, dlg::id_large_pad})
            out.push_back(d.text(id).toStdString());
        return out;
    }
    // Answers the job name prompt of Save As with the name.
    void answer_name(const QString& name) {
        // Must be called before the click on Save As, since the prompt runs inside that click. The
        // name is captured by copy because the lambda runs after this method has returned.
        runner.expect([name](QDialog& d) {
            auto& ask = static_cast<CDialog_GetA_String&>(d);
            EXPECT_EQ(ask.text(CDialog_GetA_String::id_edit), QStringLiteral("new job"));
            ask.set_text(CDialog_GetA_String::id_edit, name);
            click(ask, 1);
        });
    }
    fs::path job_file(const std::string& name) const { return user.path() / "userfiles" / (name + ".sti"); }

    dova::platform::temp_folder user = dova::test::make_test_folder();
    CIni settings;
    // Units per inch: 25.4 shows millimetres, 1 inches and 1000 mils.
    double unit = 25.4;
    std::vector<std::u16string> jobs;
    laser_settings_links links;
    dova::test::scripted_runner runner;
    // Declared after the runner it refers to, so it is destroyed first and never outlives it; the
    // message box pair below follows the same order.
    ui::scoped_modal_runner use_runner{runner};
    dova::test::scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
};

TEST_F(LaserSettingsDialog, AFirstStartShowsDefaultAndSaveWritesOneSectionOfEightKeys) {
    ASSERT_EQ(jobs, std::vector<std::u16string>{u"default"});
    ASSERT_TRUE(fs::exists(job_file("default")));
    // An empty job file holds no section, so the values checked next can only be the dialog's own
    // defaults.
    EXPECT_EQ(fs::file_size(job_file("default")), 0u);

    auto d = open();
    dova::test::save_screenshot(*d, "laser_settings_first_start");
    EXPECT_EQ(d->windowTitle(), QStringLiteral("LMD (ReadyPads Layer)"));
    EXPECT_EQ(listed(*d), std::vector<std::string>{"default"});
    EXPECT_EQ(combo(*d, dlg::id_job).currentIndex(), 0);
    EXPECT_EQ(numbers(*d), (std::vector<std::string>{"0.03", "0.08", "0.03", "0"}));
    EXPECT_EQ(combo(*d, dlg::id_mark).currentText(), QStringLiteral("Oo"));
    EXPECT_FALSE(d->checked(dlg::id_unshow_next));
    EXPECT_TRUE(d->checked(dlg::id_calc_path));

    // One field is changed and the rest left alone, so the saved file must show both the typed
    // value and the untouched defaults.
    d->set_text(dlg::id_spot, QStringLiteral("0.05"));
    click(*d, dlg::id_save);
    EXPECT_EQ(d->result(), ui::id_ok);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(python_read(job_file("default")),
              "['dialog_lmd_config_exp'] [('m_calcpath', '1'), ('m_largepad', '0'), ('m_leaserdia', '0.05'), "
              "('m_linegap', '0.03'), ('m_marktype', '1'), ('m_sticklen', '0.08'), ('m_unit', '25.4'), "
              "('m_unshownext', '0')]");
    // Reloaded first so that the lookups answer from what Save put on disk.
    settings.Reload();
    EXPECT_EQ(settings.Lookup("dialog_lmd_config_exp", "m_leaserdia"), "0.05");
    EXPECT_EQ(settings.Lookup("dialog_lmd_config_exp", "m_unit"), "25.4");
    // The chosen job's name is kept in the settings only; the eight keys read from the job file
    // above do not include it.
    EXPECT_EQ(settings.Lookup("dialog_lmd_config_exp", "selectjob"), "default");
}

TEST_F(LaserSettingsDialog, EnterSavesAndCancelKeepsTheSettings) {
    // Opened and cancelled on a first start: nothing is written.
    auto d = open();
    click(*d, 2);
    EXPECT_FALSE(fs::exists(user.path() / "env_dova.ini"));

    // The new dialog is built before the assignment destroys the old one, so for a moment both
    // exist over the same links.
    d = open();
    d->set_text(dlg::id_entry, QStringLiteral("0.5"));
    // The key goes to the edit field, not to a button, so this covers Enter pressed while typing;
    // the result must match that of Save.
    QTest::keyClick(d->item(dlg::id_entry), Qt::Key_Return);
    EXPECT_EQ(d->result(), ui::id_ok);
    EXPECT_EQ(settings.Lookup("dialog_lmd_config_exp", "m_sticklen"), "0.5");

    // Taken after a successful save, so there is real content that a cancelled dialog could have
    // altered.
    const std::string before = bytes_of(user.path() / "env_dova.ini");
    d = open();
    d->set_text(dlg::id_entry, QStringLiteral("9"));
    click(*d, 2);
    EXPECT_EQ(d->result(), ui::id_cancel);
    EXPECT_EQ(bytes_of(user.path() / "env_dova.ini"), before);
    // Save writes the job file as well as the settings, so Cancel has to be checked against both.
    EXPECT_EQ(bytes_of(job_file("default")).find("m_sticklen=9"), std::string::npos);
}

TEST_F(LaserSettingsDialog, SaveAsListsTheUpperCasedNameAndRefusesNamesThatLeaveTheFolder) {
    auto d = open();
    // A value other than the default 0 proves that the new job file gets what the fields hold now.
    d->set_text(dlg::id_large_pad, QStringLiteral("0.2"));
    answer_name(QStringLiteral("abc"));
    click(*d, dlg::id_save_as);
    // Unlike Save, Save As leaves the dialog open with the new job selected.
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(listed(*d), (std::vector<std::string>{"default", "ABC"}));
    EXPECT_EQ(combo(*d, dlg::id_job).currentText(), QStringLiteral("ABC"));
    EXPECT_NE(bytes_of(job_file("ABC")).find("m_largepad=0.2\r\n"), std::string::npos);

    // A name listed in another case selects that job and adds nothing.
    answer_name(QStringLiteral("Default"));
    click(*d, dlg::id_save_as);
    EXPECT_EQ(listed(*d), (std::vector<std::string>{"default", "ABC"}));
    EXPECT_EQ(combo(*d, dlg::id_job).currentIndex(), 0);

    // Both listings are taken after ABC was written, so any difference later comes from a refused
    // name. The outer folder is listed too because "../x" joined to the userfiles path would land
    // there.
    const std::set<std::string> before = files_in(user.path() / "userfiles");
    const std::set<std::string> outside = files_in(user.path());
    const QString long_name(65, QChar(u'n'));
    for (const QString& bad : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral(".x"),
                               QStringLiteral("a..b"), QStringLiteral("a\\b"), QStringLiteral("a:b"), long_name}) {
        SCOPED_TRACE(bad.toStdString());
        // Cleared on each pass so that the count of one below belongs to this name alone.
        boxes.texts.clear();
        answer_name(bad);
        // The name prompt and the refusal box both open within the one click, so both answers have
        // to be in place before it.
        boxes.expect(ui::id_ok);
        click(*d, dlg::id_save_as);
        EXPECT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(listed(*d), (std::vector<std::string>{"default", "ABC"}));
    }
    EXPECT_EQ(files_in(user.path() / "userfiles"), before);
    EXPECT_EQ(files_in(user.path()), outside);

    // 64 bytes is still a name.
    answer_name(QString(64, QChar(u'm')));
    click(*d, dlg::id_save_as);
    EXPECT_TRUE(fs::exists(job_file(std::string(64, 'M'))));
}

TEST_F(LaserSettingsDialog, AnUnlistedJobFileIsListedAndKeepsItsOtherSections) {
    // Written after the fixture listed the jobs, so the file exists while the list does not know
    // it. The spot value 7 differs from the default 0.03 to show which one survives.
    std::ofstream(job_file("X"), std::ios::binary) << "[dialog_lmd_config_exp]\r\nm_leaserdia=7\r\n[machine]\r\nhead=2\r\n";
    auto d = open();
    answer_name(QStringLiteral("x"));
    click(*d, dlg::id_save_as);
    EXPECT_EQ(listed(*d), (std::vector<std::string>{"default", "X"}));
    const std::string text = bytes_of(job_file("X"));
    EXPECT_NE(text.find("[machine]\r\nhead=2\r\n"), std::string::npos);
    // The fields win over the file: 7 is replaced by the 0.03 shown in the dialog, while the
    // foreign section above stays as it was.
    EXPECT_NE(text.find("m_leaserdia=0.03\r\n"), std::string::npos);
    EXPECT_EQ(text.find("[]"), std::string::npos);
}

TEST_F(LaserSettingsDialog, DeletingTheLastJobLoadsTheOneBeforeAndAFailedDeleteKeepsIt) {
    std::ofstream(job_file("default"), std::ios::binary) << "[dialog_lmd_config_exp]\r\nm_leaserdia=0.11\r\nm_unit=25.4\r\n";
    // Added to the list by hand because the folder was scanned in the constructor; the dialog sees
    // it through the shared pointer.
    jobs.push_back(u"LAST");
    std::ofstream(job_file("LAST"), std::ios::binary) << "[dialog_lmd_config_exp]\r\nm_leaserdia=0.22\r\nm_unit=25.4\r\n";
    auto d = open();
    combo(*d, dlg::id_job).setCurrentIndex(1);
    // The handler is called directly after the index is set from code, so that LAST's values are
    // loaded before the field is read.
    d->OnCbnSelchangeJob();
    EXPECT_EQ(d->text(dlg::id_spot), QStringLiteral("0.22"));
    click(*d, dlg::id_delete);
    EXPECT_FALSE(fs::exists(job_file("LAST")));
    EXPECT_EQ(listed(*d), std::vector<std::string>{"default"});
    EXPECT_EQ(combo(*d, dlg::id_job).currentIndex(), 0);
    // Index 1 was the last entry, so the selection falls back to index 0 and the fields must
    // follow: 0.22 gives way to 0.11.
    EXPECT_EQ(d->text(dlg::id_spot), QStringLiteral("0.11"));
    EXPECT_EQ(jobs, std::vector<std::u16string>{u"default"});

    // A folder in place of the job's file: the box says so, the entry stays.
    jobs.push_back(u"LOCKED");
    // The inner folder matters: an empty directory could still be removed by a plain delete, a
    // filled one cannot.
    fs::create_directories(job_file("LOCKED") / "inner");
    d = open();
    combo(*d, dlg::id_job).setCurrentIndex(1);
    boxes.expect(ui::id_ok);
    click(*d, dlg::id_delete);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("could not be deleted")));
    EXPECT_EQ(listed(*d), (std::vector<std::string>{"default", "LOCKED"}));
    EXPECT_TRUE(fs::is_directory(job_file("LOCKED") / "inner"));
}

TEST_F(LaserSettingsDialog, LengthsShowInTheCurrentUnitAndKeepTheUnitTheyWereTypedIn) {
    settings.WriteString("dialog_lmd_config_exp", "m_leaserdia", "0.03");
    settings.WriteString("dialog_lmd_config_exp", "m_sticklen", "0.08");
    settings.WriteString("dialog_lmd_config_exp", "m_linegap", "0.03");
    // The large pad value is an area, so it converts by the square of the factor: 6.4516 / (25.4 ×
    // 25.4) = 0.01 square inch, and 0.01 × 1000 × 1000 = 10000 square mil. The other three are
    // lengths: 0.08 / 25.4 shows as 0.00314961.
    settings.WriteString("dialog_lmd_config_exp", "m_largepad", "6.4516");
    settings.WriteString("dialog_lmd_config_exp", "m_unit", "25.4");
    struct row {
        const char* name;
        double unit;
        std::vector<std::string> shown;
    };
    const row rows[] = {
        {"mm as typed", 25.4, {"0.03", "0.08", "0.03", "6.4516"}},
        {"inch", 1.0, {"0.0011811", "0.00314961", "0.0011811", "0.01"}},
        {"mil", 1000.0, {"1.1811", "3.14961", "1.1811", "10000"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        unit = r.unit;
        auto d = open();
        EXPECT_EQ(numbers(*d), r.shown);
        // Saved untouched: the texts and unit stay as they were typed.
        click(*d, dlg::id_save);
        // Storing the shown text instead would lose digits: 0.0011811 × 25.4 gives 0.02999994, not
        // 0.03. Later rows also depend on the stored values surviving the earlier saves.
        EXPECT_EQ(settings.Lookup("dialog_lmd_config_exp", "m_leaserdia"), "0.03");
        EXPECT_EQ(settings.Lookup("dialog_lmd_config_exp", "m_unit"), "25.4");
    }

    // A field typed in inches: every field is stored as shown, in inches.
    unit = 1.0;
    auto d = open();
    d->set_text(dlg::id_entry, QStringLiteral("0.004"));
    click(*d, dlg::id_save);
    // Only the entry field was edited, yet the stored unit applies to all the fields, so the
    // untouched ones must be rewritten in inches too; keeping 0.03 beside unit 1 would make it
    // 0.03 inch.
    EXPECT_EQ(settings.Lookup("dialog_lmd_config_exp", "m_leaserdia"), "0.0011811");
    EXPECT_EQ(settings.Lookup("dialog_lmd_config_exp", "m_sticklen"), "0.004");
    EXPECT_EQ(settings.Lookup("dialog_lmd_config_exp", "m_largepad"), "0.01");
    EXPECT_EQ(settings.Lookup("dialog_lmd_config_exp", "m_unit"), "1");

    // Settings from before the unit was stored mean the unit shown now.
    settings.RemoveSection("dialog_lmd_config_exp");
    settings.WriteString("dialog_lmd_config_exp", "m_leaserdia", "0.5");
    // With no m_unit stored, 0.5 is taken as mils and shown unconverted; saving then records the
    // unit, 1000, beside it.
    unit = 1000.0;
    d = open();
    EXPECT_EQ(d->text(dlg::id_spot), QStringLiteral("0.5"));
    click(*d, dlg::id_save);
    EXPECT_EQ(settings.Lookup("dialog_lmd_config_exp", "m_leaserdia"), "0.5");
    EXPECT_EQ(settings.Lookup("dialog_lmd_config_exp", "m_unit"), "1000");
}

TEST(LaserJobNames, OnlyNamesThatStayAFileNameAreTaken) {
    struct row {
        std::u16string name;
        bool taken;
    };
    // The length limit counts UTF-8 bytes, not characters: 64 letters A pass and 65 fail, while 22
    // three-byte characters already exceed it. Spaces, dashes, underscores and a single inner dot
    // are accepted.
    const row rows[] = {
        {u"ABC", true},           {u"JOB 1-2_3.V2", true},   {u"板A", true},
        {u"", false},             {u".X", false},            {u"A..B", false},
        {u"A/B", false},          {u"A\\B", false},          {u"A*", false},
        {u"A\tB", false},         {std::u16string(64, u'A'), true},
        {std::u16string(65, u'A'), false},
        {std::u16string(22, u'板'), false},  // 66 bytes of UTF-8
    };
    for (const row& r : rows) {
        SCOPED_TRACE(fs::path(r.name).string());
        EXPECT_EQ(LaserJobNameAllowed(r.name), r.taken);
    }
}

}  // namespace
