// The export commands over the recording boardcore: one table over the
// writers (call and arguments, success rule, boxes, pop-ups, remembered
// folder), then the picture, laser job, PDF and overwrite cases.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <QImage>

#include "export_fixture.h"
#include "missing_writers.h"
#include "process/process.h"
#include "recording_tool_host.h"
#include "dynlib/dynlib.h"
#include "services/gbk_text.h"
#include "services/library_bindings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/command_index.h"
#include "shell/output/export_commands.h"
#include "shell/output/gerber_output.h"
#include "tools/tool_manager.h"

namespace {

using dova::test::script;
namespace fs = std::filesystem;

constexpr int32_t gerber_file_type = 1;

// Read-backs of written files, each failing the test when the file is not
// what its kind promises.
std::string file_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void read_back_text(const fs::path& file) { EXPECT_FALSE(file_bytes(file).empty()); }
// Stencil jobs of a board without stencil layers: the LMD header alone,
// no STC section at all, the TCM header alone.
void read_back_lmd_header(const fs::path& file) {
    const std::string bytes = file_bytes(file);
    EXPECT_EQ(bytes.size(), 200u);
    EXPECT_EQ(bytes.rfind("DOVA LMD stencil job", 0), 0u);
}
void read_back_empty_stc(const fs::path& file) { EXPECT_EQ(file_bytes(file), ""); }
void read_back_tcm_header(const fs::path& file) {
    const std::string text = file_bytes(file);
    EXPECT_EQ(text.rfind("Version, 4.0, made by DOVA, ", 0), 0u);
    EXPECT_TRUE(text.ends_with("Layer,19,OUTLINE\r\nFoilThickness, 1000\r\n"));
}
void read_back_gerber(const fs::path& file) {
    const std::string text = file_bytes(file);
    EXPECT_NE(text.find("%FS"), std::string::npos);
    EXPECT_NE(text.find("M02*"), std::string::npos);
}
void read_back_picture(const fs::path& file) {
    const QImage picture(QString::fromStdString(file.string()));
    ASSERT_FALSE(picture.isNull());
    const QRgb first = picture.pixel(0, 0);
    bool drawn = false;
    for (int y = 0; y < picture.height() && !drawn; ++y)
        for (int x = 0; x < picture.width() && !drawn; ++x) drawn = picture.pixel(x, y) != first;
    EXPECT_TRUE(drawn) << "a picture of one colour";
}
using dova::test::run_tool;
void read_back_pdf(const fs::path& file) { EXPECT_EQ(run_tool("qpdf", {"--check", file.string()}), 0); }
void read_back_dxf(const fs::path& file) {
    // Debian's python, which has ezdxf; one on PATH may not.
    EXPECT_EQ(run_tool("/usr/bin/python3", {"-c",
                                            "import sys, ezdxf\n"
                                            "sys.exit(0 if len(ezdxf.readfile(sys.argv[1]).modelspace()) else 1)",
                                            file.string()}),
              0);
}

class ExportWritersTest : public dova::test::ExportFixture {
protected:
    ExportWritersTest() {
        project = "/p/board.dova";
        out = folder.path() / "exports";
        fs::create_directory(out);
        make_board({"PADS", "ReadyPads", "top"});
        // The laser jobs run without their settings dialog unless a test asks.
        ini.WriteInt("dialog_lmd_config_exp", "m_unshownext", 1);
    }
    ~ExportWritersTest() override { ui::dialogs().add(laser_output_template_id, {}); }

    std::string at(const std::string& name) const { return (out / name).string(); }
    void choose(const std::string& name) { dialogs.answers.push_back(QString::fromStdString(at(name))); }
    void reset_records() {
        script().calls.clear();
        boxes.shown.clear();
        popups.clear();
        dialogs.asked.clear();
    }

    fs::path out;
};

TEST_F(ExportWritersTest, EachWriterCallsBoardcoreAndReportsByItsOwnRule) {
    struct row {
        const char* name;
        std::function<void(const export_links&)> run;
        std::string dialog;  // caption | filter | default name
        std::string call;    // with the folder for %
        std::string written;
        int32_t success, failure;
        std::string saved, popup;
    };
    const auto laser = [](laser_job t) { return [t](const export_links& l) { ExportLaserJob(t, l); }; };
    const std::string laser_args = ",1,0.000984251969,0.000393700787,0.0118110236,9.3000186e-05,0,1,0,0,DOVA V1.0)";
    const row rows[] = {
        {"picture", ExportPicture, "Save png|png Files(*.png) (*.png)|board", "_si_out_bp2(0,%out.bmp,900,900,0,0.393701,two,two)",
         "out.png", 1, 0, "owned Save: PNG files saved!", "PNG error: Out Put PNG file error!"},
        {"cnc", ExportCncFile, "Save cnc|cnc Files(*.cnc) (*.cnc)|board",
         "_select_test(62,%out.cnc,0,0.00196850394,0.00590551181,0.00157480315,0,0,0,0,0,progress)", "out.cnc", 0, 2,
         "owned Save: cnc files saved!", "cnc error: Out Put cnc file error!"},
        {"pdf", ExportPdfFile, "Save pdf|pdf Files(*.pdf) (*.pdf)|board", "_si_out_pdf(0,%out.pdf,96)", "out.pdf", 1, 0,
         "owned Save: pdf files saved!", "pdf error: Out Put pdf file error!"},
        {"dxf", ExportDxfFile, "Save dxf|dxf Files(*.dxf) (*.dxf)|board", "_si_out_dxf(25.4,%out.dxf)", "out.dxf", 1, 0,
         "owned Save: dxf files saved!", "dxf error: Out Put dxf file error!"},
        {"cam", ExportCamFile, "Save cam|cam Files(*.cam) (*.cam)|board", "_si_out_cam(0,%out.cam)", "out.cam", 1, 0,
         "owned Save: cam files saved!", "cam error: Out Put cam file error!"},
        {"lmd", laser(laser_job::lmd), "Save lmd|lmf Files(*.lmd) (*.lmd)|board", "_select_test(63,%out.LMD" + laser_args,
         "out.LMD", 0, 1, "owned Save: lmd files saved!", "lmd error: Out Put lmd file error!"},
        {"stc", laser(laser_job::stc), "Save stc|stc Files(*.stc) (*.stc)|board", "_select_test(6301,%out.STC" + laser_args,
         "out.STC", 0, 2, "owned Save: stc files saved!", "stc error: Out Put stc file error!"},
        {"tcm", laser(laser_job::tcm), "Save tcm|tcm Files(*.tcm) (*.tcm)|board", "_select_test(6302,%out.tcm" + laser_args,
         "out.tcm", 0, 4, "owned Save: tcm files saved!", "tcm error: Out Put tcm file error!"},
    };
    for (const row& r : rows) {
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(std::string(r.name) + (ok ? " written" : " failed"));
            reset_records();
            fs::remove_all(out);
            fs::create_directory(out);
            folders->SetLastSavePath(folder.path().string(), 400);
            script().results = {ok ? r.success : r.failure};
            choose("out");
            if (!ok) expect_popup();
            r.run(links);

            std::string call = r.call;
            call.replace(call.find('%'), 1, out.string() + "/");
            EXPECT_EQ(script().calls, (std::vector<std::string>{call}));
            const std::size_t bar = r.dialog.find('|'), bar2 = r.dialog.rfind('|');
            EXPECT_EQ(dialogs.asked, (std::vector<std::string>{r.dialog.substr(0, bar) + " | " + folder.path().string() +
                                                                " | " + r.dialog.substr(bar + 1, bar2 - bar - 1) +
                                                                " | " + r.dialog.substr(bar2 + 1)}));
            EXPECT_EQ(boxes.shown, ok ? std::vector<std::string>{r.saved} : std::vector<std::string>{});
            EXPECT_EQ(popups, ok ? std::vector<std::string>{} : std::vector<std::string>{r.popup});
            EXPECT_EQ(fs::exists(out / r.written), ok);
            // The folder is remembered once chosen, whatever the writer did.
            EXPECT_EQ(folders->GetLastSavePath(), out.string() + "/");
        }
    }
}

TEST_F(ExportWritersTest, PadsToLinesKeepsItsOwnFolder) {
    const std::string start = (folder.path() / "pph_start").string();
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        ini.WriteString("DOVA_MAIN", "save_padline_path", start);
        fs::remove(out / "lines.pph");
        reset_records();
        script().results = {ok ? 1 : 0};
        choose("lines");
        if (!ok) expect_popup();
        EXPECT_EQ(ExportPadsToLines(links), ok);
        EXPECT_EQ(dialogs.asked.front(), "Save pph | " + start + " | pph Files(*.pph) (*.pph) | ");
        EXPECT_EQ(script().calls,
                  (std::vector<std::string>{"_si_out_bp2(-1," + at("lines.pph") + ",0.0001,0,0.0001,0.0001,same,same)"}));
        EXPECT_EQ(boxes.shown, ok ? std::vector<std::string>{"owned Save: pph files saved!"} : std::vector<std::string>{});
        EXPECT_EQ(popups, ok ? std::vector<std::string>{} : std::vector<std::string>{"pph error: Out Put pph file error!"});
        EXPECT_EQ(ini.GetString("DOVA_MAIN", "save_padline_path", ""), out.string() + "/");
        // The save folder of the other outputs stays.
        EXPECT_EQ(folders->GetLastSavePath(), folder.path().string());
    }
    fake.work(&work_token).layers.clear();
    reset_records();
    EXPECT_TRUE(ExportPadsToLines(links));
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(ExportWritersTest, APictureBecomesAPngAndItsBmpGoesOnlyAfterIt) {
    struct row {
        const char* chosen;
        const char* bmp;
        const char* png;
    };
    for (const row& r : {row{"board", "board.bmp", "board.png"}, row{"board.png", "board.bmp", "board.png"},
                         row{"board.xyz", "board.bmp", "board.png"}, row{"a.b", "a.b.bmp", "a.b.png"}}) {
        SCOPED_TRACE(r.chosen);
        reset_records();
        choose(r.chosen);
        ExportPicture(links);
        EXPECT_EQ(script().calls.front().find("_si_out_bp2(0," + at(r.bmp) + ","), 0u) << script().calls.front();
        EXPECT_TRUE(fs::exists(out / r.png));
        EXPECT_FALSE(fs::exists(out / r.bmp));
        QImage png(QString::fromStdString(at(r.png)));
        EXPECT_EQ(png.pixel(3, 3), qRgb(0, 128, 255));
        fs::remove(out / r.png);
    }

    // "changetopng" 0 keeps only the BMP.
    ini.WriteInt("exp_bmp_dpi", "changetopng", 0);
    reset_records();
    choose("plain");
    ExportPicture(links);
    EXPECT_TRUE(fs::exists(out / "plain.bmp"));
    EXPECT_FALSE(fs::exists(out / "plain.png"));
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"owned Save: PNG files saved!"}));

    // A PNG that cannot be written keeps the BMP.
    ini.WriteInt("exp_bmp_dpi", "changetopng", 1);
    fs::create_directory(out / "blocked.png");
    reset_records();
    choose("blocked");
    expect_popup("picture_export_error");
    ExportPicture(links);
    EXPECT_TRUE(fs::exists(out / "blocked.bmp"));
    EXPECT_EQ(popups, (std::vector<std::string>{"PNG error: Out Put PNG file error!"}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ExportWritersTest, APictureSideSizeOfZeroOrLessIsPassedAsZero) {
    for (const double side : {-1.0, 0.0, 0.5}) {
        SCOPED_TRACE(side);
        ini.WriteDouble("exp_bmp_dpi", "sidesize", side);
        ini.WriteInt("exp_bmp_dpi", "dpix", 300);
        reset_records();
        choose("s" + std::to_string(static_cast<int>(side * 10 + 10)));
        ExportPicture(links);
        const std::string call = script().calls.front();
        EXPECT_NE(call.find(",300,900,0," + std::string(side > 0 ? "0.5" : "0") + ",two,two)"), std::string::npos) << call;
    }
}

TEST_F(ExportWritersTest, LaserJobsAskAboutAnEmptyReadyLayerAndReportErrorsLayers) {
    // An empty ready-pads layer asks first; No writes nothing.
    fake.work(&work_token).layers[1].item_count = 0;
    boxes.answers = {ui::id_no};
    ExportLaserJob(laser_job::stc, links);
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"owned stc info: No Pads on Ready Layer!   Continue ?"}));
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_TRUE(script().calls.empty());

    // Yes goes on; a result of 3 shows the saved box, refreshes the panel
    // for the errors layer, then the errors box.
    reset_records();
    boxes.answers = {ui::id_yes};
    script().results = {3};
    project.clear();
    choose("job");
    ExportLaserJob(laser_job::lmd, links);
    EXPECT_EQ(dialogs.asked.front().substr(dialogs.asked.front().rfind('|')), "| ReadyPads");
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"owned lmd info: No Pads on Ready Layer!   Continue ?",
                                                     "owned Save: lmd files saved!",
                                                     "owned Save: Errors on lmd errors layer!"}));
    EXPECT_EQ(refresh_count, 1);

    // One layer only: nothing at all.
    fake.work(&work_token).layers.resize(1);
    reset_records();
    ExportLaserJob(laser_job::tcm, links);
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(ExportWritersTest, TheLaserSettingsDialogDecidesAndItsRecordIsInInches) {
    ini.WriteInt("dialog_lmd_config_exp", "m_unshownext", 0);
    int runs = 0;
    int answer = ui::id_cancel;
    ui::dialogs().add(laser_output_template_id, [&runs, &answer](QWidget*) {
        ++runs;
        return answer;
    });
    choose("job");
    ExportLaserJob(laser_job::lmd, links);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(script().calls.empty());
    EXPECT_FALSE(fs::exists(out / "job.LMD"));

    // What the dialog stored, in millimetres, reaches boardcore in inches.
    ini.WriteString("dialog_lmd_config_exp", "m_leaserdia", "0.0254");
    ini.WriteString("dialog_lmd_config_exp", "m_largepad", "6.4516");
    ini.WriteInt("dialog_lmd_config_exp", "m_marktype", 2);
    ini.WriteInt("dialog_lmd_config_exp", "m_calcpath", 0);
    ini.WriteString("OnTlBnSgbrLMD", "saveexname", ".lmj");
    answer = ui::id_ok;
    reset_records();
    script().results = {0};
    choose("job");
    ExportLaserJob(laser_job::lmd, links);
    EXPECT_EQ(script().calls, (std::vector<std::string>{"_select_test(63," + at("job.lmj") +
                                                        ",1,0.001,0.000393700787,0.0118110236,0.01,2,0,0,0,DOVA V1.0)"}));

    // Without the dialog's maker the box shows once and nothing is written.
    ui::dialogs().add(laser_output_template_id, {});
    reset_records();
    choose("none");
    ExportLaserJob(laser_job::lmd, links);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].find("not available"), std::string::npos);
    EXPECT_TRUE(script().calls.empty());
}

TEST_F(ExportWritersTest, APdfOverAFileThatMayNotBeReplacedFailsBeforeTheWriter) {
    write(at("locked.pdf"), "%PDF-1.4 old");
    fs::permissions(out / "locked.pdf", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(out / "folder.pdf");
    for (const char* name : {"locked.pdf", "folder.pdf"}) {
        SCOPED_TRACE(name);
        reset_records();
        choose(name);
        expect_popup("pdf_export_error");
        ExportPdfFile(links);
        EXPECT_TRUE(script().calls.empty());
        EXPECT_EQ(popups, (std::vector<std::string>{"pdf error: Out Put pdf file error!"}));
    }
    EXPECT_EQ(read(at("locked.pdf")), "%PDF-1.4 old");

    // A writable one is replaced by the writer; nothing deleted it first.
    write(at("open.pdf"), "%PDF-1.4 old");
    reset_records();
    choose("open.pdf");
    ExportPdfFile(links);
    EXPECT_EQ(read(at("open.pdf")), "%PDF-1.4 new");
}

TEST_F(ExportWritersTest, OnlyANameTheProgramExtendedIsAskedAbout) {
    write(at("out.cnc"), "old");
    // The save dialog confirmed "out.cnc" itself.
    choose("out.cnc");
    script().results = {0};
    ExportCncFile(links);
    EXPECT_EQ(script().calls.size(), 1u);
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"owned Save: cnc files saved!"}));

    // "out" became "out.cnc": asked once; No writes nothing.
    for (int answer : {ui::id_no, ui::id_yes}) {
        reset_records();
        choose("out");
        boxes.answers = {answer};
        script().results = {0};
        ExportCncFile(links);
        EXPECT_EQ(boxes.shown.front(), "owned Overwrite ?: " + at("out.cnc"));
        EXPECT_EQ(script().calls.size(), answer == ui::id_yes ? 1u : 0u);
    }

    // A cancelled dialog writes and reports nothing.
    reset_records();
    dialogs.answers.push_back(QString());
    ExportCncFile(links);
    EXPECT_TRUE(script().calls.empty());
    EXPECT_TRUE(boxes.shown.empty());
}

// The file outputs but the picture run as long work: stopped by the user
// while they run, they write nothing, the earlier file stays and no message
// is shown; a stop asked once the file is written is too late, and the file
// is reported saved.
TEST_F(ExportWritersTest, AStoppedOutputSaysNothingAndKeepsTheEarlierFile) {
    struct row {
        const char* name;
        std::function<void(const export_links&)> run;
        const char* file;
        int32_t stopped;  // what the writer answers once stopped (the laser program's comes from the callback)
        int32_t written;  // ... and once written
        std::string saved;
    };
    const row rows[] = {
        {"cnc", ExportCncFile, "out.cnc", 0, 0, "owned Save: cnc files saved!"},
        {"lmd", [](const export_links& l) { ExportLaserJob(laser_job::lmd, l); }, "out.LMD", 1, 0,
         "owned Save: lmd files saved!"},
        {"gerber", [](const export_links& l) { ExportLayersToGerber(3, l); }, "out.gbr", 0, 1,
         "owned \xe6\x8f\x90\xe7\xa4\xba: \xe6\x88\x90\xe5\x8a\x9f\xe8\xbe\x93\xe5\x87\xba" "gbr!"},
        {"pdf", ExportPdfFile, "out.pdf", 0, 1, "owned Save: pdf files saved!"},
        {"dxf", ExportDxfFile, "out.dxf", 0, 1, "owned Save: dxf files saved!"},
        {"cam", ExportCamFile, "out.cam", 0, 1, "owned Save: cam files saved!"},
        {"pad lines", [](const export_links& l) { ExportPadsToLines(l); }, "out.pph", 0, 1,
         "owned Save: pph files saved!"},
    };
    script().counts[1] = 2;  // a selection for the Gerber output
    script().has_layer_text = false;
    for (const row& r : rows) {
        for (const bool too_late : {false, true}) {
            SCOPED_TRACE(std::string(r.name) + (too_late ? ": stopped after writing" : ": stopped while writing"));
            reset_records();
            write(at(r.file), "old");
            choose(r.file);
            script().stop_in_writer = !too_late;
            script().stop_after_writing = too_late;
            script().results = {too_late ? r.written : r.stopped};
            r.run(links);
            EXPECT_EQ(script().calls.size(), 1u);
            EXPECT_EQ(boxes.shown, too_late ? std::vector<std::string>{r.saved} : std::vector<std::string>{});
            EXPECT_TRUE(popups.empty());
            if (too_late)
                EXPECT_NE(read(at(r.file)), "old");
            else
                EXPECT_EQ(read(at(r.file)), "old");
        }
    }
}

// The commands through the dispatcher: every output registered, all but
// 81012 refused while the edit centre is open, and a failed pad-to-lines
// output leaves the Undo and Redo items alone.
TEST_F(ExportWritersTest, TheDispatcherRunsEveryOutput) {
    dova::test::call_journal journal;
    dova::test::recording_tool_host host{&journal};
    dova::test::recording_overlay overlay{&journal};
    dova::tools::tool_manager tools{table, settings};
    tools.attach(host, overlay);
    command_dispatcher commands{tools, folder.path() / "clip.bn"};
    AddExportCommands(commands, links);
    for (int32_t id : ExportCommandIds()) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(commands.has_handler(id));
        EXPECT_EQ(CommandFamily(id), command_family::exports);
    }
    tools.edit_centre_open = true;
    commands.DoCommand(export_cnc_command);
    EXPECT_TRUE(dialogs.asked.empty());

    script().results = {0};
    choose("lines");
    expect_popup();
    journal.clear();
    commands.DoCommand(export_pads_to_lines_command);
    EXPECT_EQ(script().calls.size(), 1u);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "UpdateUndoRedoItems"), 0);
}

// The real boardcore.so over a fixture board's two copper layers (the
// laser jobs asked to go on with an empty ready-pads row, the pad lines
// written of the top copper moved onto the pads layer): a writer it
// builds writes its file, which reads back,
// and the success box shows; a writer on the known-missing list shows the
// failure pop-up and leaves no file. A writer that lands while still on the
// list fails here until its name leaves the list.
TEST_F(ExportWritersTest, WritersOfTheRealLibraryReportWhatTheyDid) {
    LibraryBindings bindings(WideToGbk(dova::platform::program_folder().u16string()), [](std::string_view) {});
    const boardcore_bind_result bound = bindings.BindBoardcoreLibrary({});
    ASSERT_EQ(bound.code, boardcore_bound) << bound.missing_required.size() << " required entries missing";
    const BoardcoreExportTable& core = bindings.boardcore();
    // boardcore keeps the host's colour table and reads it for every new
    // layer: it must outlive the document.
    static const dova::env_color_table env = main_settings::default_env_colors();
    int32_t status = -1;
    void* work = core._ssgetWorkO2(512, 512, &status, &env, 1);
    ASSERT_NE(work, nullptr);
    for (const char* file : {"gerber/boards/8bit-mixtape/mixtape.gtl", "gerber/boards/8bit-mixtape/mixtape.gbl"}) {
        const std::u16string path = dova::test::fixture(file).u16string();
        ASSERT_NE(core._readGerbData(work, path.c_str(), nullptr, gerber_file_type, nullptr), 0) << file;
    }
    // The document's own "PADS" and "ReadyPads" rows, then the two read.
    ASSERT_EQ(core._getLayerNum(work), 4);
    ASSERT_GT(core._getLayerObjNum(work, 2, nullptr), 0);
    links.core = &core;
    links.work = [work] { return work; };
    links.layer_count = [&core, work] { return core._getLayerNum(work); };
    links.layer_item_count = [&core, work](int32_t row) { return core._getLayerObjNum(work, row, nullptr); };

    const auto laser = [](laser_job t) { return [t](const export_links& l) { ExportLaserJob(t, l); }; };
    struct row {
        const char* name;  // as in the known-missing list
        std::function<void(const export_links&)> run;
        const char* chosen;
        const char* written;
        std::string saved, popup;
        std::function<void(const fs::path&)> read_back;
        std::string question;  // answered Yes first, when there is one
    };
    const row rows[] = {
        {"picture", ExportPicture, "real", "real.png", "owned Save: PNG files saved!",
         "PNG error: Out Put PNG file error!", read_back_picture, {}},
        {"cnc", ExportCncFile, "real", "real.cnc", "owned Save: cnc files saved!", "cnc error: Out Put cnc file error!",
         read_back_text, {}},
        {"pdf", ExportPdfFile, "real", "real.pdf", "owned Save: pdf files saved!", "pdf error: Out Put pdf file error!",
         read_back_pdf, {}},
        {"dxf", ExportDxfFile, "real", "real.dxf", "owned Save: dxf files saved!", "dxf error: Out Put dxf file error!",
         read_back_dxf, {}},
        {"cam", ExportCamFile, "real", "real.cam", "owned Save: cam files saved!", "cam error: Out Put cam file error!",
         read_back_text, {}},
        {"lmd", laser(laser_job::lmd), "real", "real.LMD", "owned Save: lmd files saved!",
         "lmd error: Out Put lmd file error!", read_back_lmd_header,
         "owned lmd info: No Pads on Ready Layer!   Continue ?"},
        {"stc", laser(laser_job::stc), "real", "real.STC", "owned Save: stc files saved!",
         "stc error: Out Put stc file error!", read_back_empty_stc,
         "owned stc info: No Pads on Ready Layer!   Continue ?"},
        {"tcm", laser(laser_job::tcm), "real", "real.tcm", "owned Save: tcm files saved!",
         "tcm error: Out Put tcm file error!", read_back_tcm_header,
         "owned tcm info: No Pads on Ready Layer!   Continue ?"},
        {"pads to lines", [](const export_links& l) { ExportPadsToLines(l); }, "real", "real.pph",
         "owned Save: pph files saved!", "pph error: Out Put pph file error!", read_back_gerber, {}},
    };
    // The pad lines are written of the pads layer: the top copper's items
    // go there first (the second copper layer hidden meanwhile).
    const auto top_copper_to_pads = [&core, work] {
        core._setLayerDraw(work, 3, 0);
        int32_t counts[8] = {};
        core._EDIT_sellectObjectChg(work, 0, counts);
        const double to_pads[] = {0.0, 0.0};
        core._EDIT_sellecDO(work, 1006, to_pads, 0.0);
        core._setLayerDraw(work, 3, 1);
        ASSERT_GT(core._getLayerObjNum(work, 0, nullptr), 0);
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        if (std::string_view(r.name) == "pads to lines") top_copper_to_pads();
        const bool missing = dova::test::writer_known_missing(r.name);
        reset_records();
        fs::remove_all(out);
        fs::create_directory(out);
        choose(r.chosen);
        if (!r.question.empty()) boxes.answers = {ui::id_yes};
        if (missing) expect_popup();
        r.run(links);
        EXPECT_TRUE(runner.done()) << "the failure pop-up did not show";
        std::vector<std::string> shown = boxes.shown;
        if (!r.question.empty()) {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.front(), r.question);
            shown.erase(shown.begin());
        }
        if (missing) {
            EXPECT_EQ(popups, std::vector<std::string>{r.popup});
            EXPECT_TRUE(shown.empty());
            EXPECT_FALSE(fs::exists(out / r.written)) << "a writer on the known-missing list wrote its file";
        } else {
            EXPECT_TRUE(popups.empty());
            EXPECT_EQ(shown, std::vector<std::string>{r.saved});
            ASSERT_TRUE(fs::exists(out / r.written));
            r.read_back(out / r.written);
        }
        runner = dova::test::scripted_runner{};
    }
    core._destroyObj(work);
}

}  // namespace
