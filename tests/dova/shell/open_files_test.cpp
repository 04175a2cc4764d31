// Opening files without a dialog of their own: the queue's project test and
// folder, drops on the main window, and the reading loop over the recording
// boardcore with the built readers' detectors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "dialogs/layers/folder_memory.h"
#include "dialogs/layers/layer_type_recognition.h"
#include "dialogs/layers/layer_type_table.h"
#include "fake_boardcore.h"
#include "gerber_input_test_support.h"
#include "recorded_lookup.h"
#include "services/long_work.h"
#include "services/main_settings.h"
#include "services/progress_window.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/window/main_window.h"
#include "shell/files/open_files.h"
#include "shell/files/open_files_command.h"
#include "test_support.h"
#include "tools/tool_manager.h"

namespace {

namespace fs = std::filesystem;
using dova::test::fake_boardcore;
using dova::test::fixture;
using X = boardcore_export;

// The unnamed stream closes at the end of the statement, so the bytes are on disk when a reader
// opens the path. Binary mode keeps "\r\n" as given, and the parent folder must exist already.
void write_file(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(SplitFileName, SplitsAtTheLastSlashThenTheLastDot) {
    struct split_case {
        std::u16string path, extension, second;
    };
    // For "/b/board.top.gtl" the last slash gives the folder "/b" and the last dot the extension
    // "gtl", so "board.top" appears in neither. A bare "x.gbl" has an empty folder.
    const split_case cases[] = {
        {u"/b/board.top.gtl", u"gtl", u"/b"},
        {u"C:\\jobs\\x.DOVA", u"DOVA", u"C:\\jobs"},
        {u"a\\b/c\\d.txt", u"txt", u"a\\b"},  // '/' wins over a later '\'
        {u"/b/dova", u"dova", u"dova"},      // no dot: the whole name twice
        {u"x.gbl", u"gbl", u""},
        {u"/b/.", u"", u"/b"},
    };
    for (const split_case& c : cases) {
        const file_name_split s = SplitFileName(c.path);
        EXPECT_EQ(s.extension, c.extension) << QString::fromStdU16String(c.path).toStdString();
        EXPECT_EQ(s.folder_or_name, c.second) << QString::fromStdU16String(c.path).toStdString();
    }
}

// ---- the queue ------------------------------------------------------------------

class QueuedFiles : public testing::Test {
protected:
    dova::platform::temp_folder root = dova::test::make_test_folder();
    std::vector<int32_t> commands;
    std::vector<std::string> folders;
    std::vector<std::vector<import_file>> imports;
    // Records what the queue asks for instead of doing it. The last link stays null here; the pipe
    // test sets its own report.
    queued_file_links links{[this](int32_t id) { commands.push_back(id); },
                            [this](const std::string& f) { folders.push_back(f); },
                            [this](const std::vector<import_file>& f) { imports.push_back(f); },
                            nullptr};

    // Makes missing subfolders first, so a name such as "one/Job.Dova" works. The default bytes
    // carry no project tag.
    std::u16string file(const std::string& name, std::string_view bytes = "G04 x*\n") {
        const fs::path p = root.path() / name;
        fs::create_directories(p.parent_path());
        write_file(p, bytes);
        return p.u16string();
    }
    // The queue hands narrow strings to its links in code page 936, so expected paths go through
    // the same conversion.
    std::string gbk(const std::u16string& p) { return WideToGbk(p); }
};

TEST_F(QueuedFiles, ATaggedProjectOpensAloneThroughTheQueuedProjectCommand) {
    // The projects stand behind a layer file on purpose: a tagged project wins wherever it is in
    // the list, and the two layer files are then not imported.
    const std::u16string gtl = file("a.gtl"), project = file("x.dova", "GBR5.4 rest"), second = file("y.DOVA", "GBR5.6");
    OpenQueuedFiles({gtl, project, second, file("b.gbl")}, links);
    EXPECT_EQ(commands, std::vector<int32_t>{open_queued_project_command});
    EXPECT_EQ(open_project_path(), gbk(project));  // the first of two projects
    EXPECT_TRUE(imports.empty());
    EXPECT_TRUE(folders.empty());
}

TEST_F(QueuedFiles, UntaggedOrMisnamedProjectsAreLayerFilesReadInOrder) {
    // This path lives outside the fixture and may still hold the project of an earlier test.
    open_project_path().clear();
    const std::vector<std::u16string> queued{
        file("one/Job.Dova", "GBR5.4"),  // the extension is case-exact
        file("two/a.dova", "GBR5."),     // five bytes
        file("two/b.dova", "GBR4.0 x"),  // no project tag
        file("three/c.gtl"),
    };
    OpenQueuedFiles(queued, links);
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(open_project_path().empty());
    // Four files from three folders leave one remembered folder, that of the last file.
    EXPECT_EQ(folders, std::vector<std::string>{gbk((root.path() / "three").u16string())});
    ASSERT_EQ(imports.size(), 1u);
    ASSERT_EQ(imports[0].size(), queued.size());
    for (std::size_t i = 0; i < queued.size(); ++i) {
        // Both forms of the path must travel together and in queue order; the wide one is what
        // keeps a name that the narrow one cannot hold.
        EXPECT_EQ(imports[0][i].wide, queued[i]);
        EXPECT_EQ(imports[0][i].path, gbk(queued[i]));
    }
}

TEST_F(QueuedFiles, AMissingProjectIsReadLikeAnyOtherFile) {
    // A file that is not there has no tag to read, so its ending alone does not make it a project.
    // It goes to the import, where the failure can be shown.
    OpenQueuedFiles({(root.path() / "gone.dova").u16string()}, links);
    EXPECT_TRUE(commands.empty());
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0].size(), 1u);
}

// Pipes and devices are passed over before anything opens them, and
// reported; folders and missing files go on as before.
TEST_F(QueuedFiles, PipesAndDevicesArePassedOverAndReported) {
    // Opening a FIFO for reading blocks until a writer comes, so looking for the tag in this one
    // would hang the test.
    const fs::path pipe = root.path() / "x.dova";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::vector<std::u16string> reported;
    links.report_unreadable = [&reported](const std::vector<std::u16string>& f) { reported = f; };
    const std::u16string gtl = file("a.gtl");
    OpenQueuedFiles({pipe.u16string(), u"/dev/null", gtl}, links);
    EXPECT_EQ(reported, (std::vector<std::u16string>{pipe.u16string(), u"/dev/null"}));
    EXPECT_TRUE(commands.empty());
    ASSERT_EQ(imports.size(), 1u);
    ASSERT_EQ(imports[0].size(), 1u);
    EXPECT_EQ(imports[0][0].wide, gtl);

    reported.clear();
    imports.clear();
    folders.clear();
    OpenQueuedFiles({pipe.u16string()}, links);
    EXPECT_EQ(reported.size(), 1u);
    // With nothing left after the pipe is passed over, the import link is not called at all, not
    // even with an empty list.
    EXPECT_TRUE(imports.empty());
    EXPECT_TRUE(folders.empty());
}

// ---- the reading loop -------------------------------------------------------

struct read_call {
    int32_t type = 0;
    std::u16string path;
    // The options block as raw 32-bit integers, so a test can compare every field in one go.
    std::vector<int32_t> record;
    QString progress_title, progress_item;
    bool progress_shown = false;
};
// These two are globals because the boardcore table takes plain function pointers, which cannot
// capture a fixture. ReadingLoop::SetUp puts them back before each test.
std::vector<read_call> reads;
int added_per_read = 1;

// Stands in for the table's read entry. It lets the fake log the call and pick the scripted
// result, copies the arguments and the strip's state, then adds layers as a real read would. The
// argument pointers are used only during the call, so everything kept is a copy.
int32_t recording_read(void* w, const void* path, boardcore_progress_fn progress, int32_t type,
                       void* options) noexcept {
    fake_boardcore& fake = fake_boardcore::instance();
    const int32_t result = fake.call<X::_readGerbData>(w, path, progress, type, options);
    read_call c;
    c.type = type;
    c.path = static_cast<const char16_t*>(path);
    // A Gerber record is copied up to and including lp_new_layer, a drill record whole. The byte
    // count is that of whole integers: the Gerber record gives the 13 values checked below, the
    // drill record 9.
    const std::size_t bytes =
        type == 1 ? offsetof(GerberReadOptions, lp_new_layer) + sizeof(int32_t) : sizeof(DrillReadOptions);
    c.record.resize(bytes / sizeof(int32_t));
    std::memcpy(c.record.data(), options, bytes);
    // The strip as the window thread shows it once it has taken what was
    // sent to it before the read: asked on that thread, in turn.
    const auto look = [&c] {
        // Without a strip window the fields keep their defaults, which read as not shown.
        if (const dlg_prc* strip = process_progress().window()) {
            c.progress_title = strip->windowTitle();
            c.progress_item = strip->cell().cell_text();
            c.progress_shown = strip->isVisible();
        }
    };
    // A blocking queued call made from the window thread would wait for itself for ever, so the
    // function is called directly there. From another thread the wait also keeps the captured
    // reference to c valid.
    if (QThread::currentThread() == qApp->thread()) look();
    else QMetaObject::invokeMethod(qApp, look, Qt::BlockingQueuedConnection);
    // Layers are added whatever the result is, even for a scripted 0. A test of a file that adds
    // nothing must set added_per_read to 0 as well.
    for (int i = 0; i < added_per_read; ++i) fake.work(w).layers.emplace_back(fs::path(c.path).stem().string(), type);
    reads.push_back(std::move(c));
    return result;
}

// The built detectors, counted.
int za_calls = 0, za2_calls = 0;
// Counts the call, then passes it to the built library, so types are still decided from the real
// file contents.
int32_t counted_za(const char16_t* p, char* a, char* b, char* c, int32_t* d, int32_t* e) noexcept {
    ++za_calls;
    return dova::test::program_readers().outside()._ZA(p, a, b, c, d, e);
}
int32_t counted_za2(const char16_t* p, DrillFormatInfo* info) noexcept {
    ++za2_calls;
    return dova::test::program_readers().outside()._ZA2(p, info);
}

const fs::path gtl = fixture("gerber/boards/8bit-mixtape/mixtape.gtl");
const fs::path drill = fixture("gerber/boards/8bit-mixtape/mixtape.txt");

// Runs ImportFileList over the fake boardcore, but with the built detectors and scripted file and
// message boxes. The links' lambdas read fixture members at call time, so a test may change
// layer_count or a road between two imports.
class ReadingLoop : public testing::Test {
protected:
    dova::platform::temp_folder root = dova::test::make_test_folder();
    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable core{};
    int work_object = 0;
    void* const work = &work_object;
    OutsideEntryTable detectors;
    layer_type_table types;
    dova::test::recorded_lookup lookup;
    dova::test::scripted_file_choice files;
    dova::test::recorded_boxes boxes;
    // The two seams are declared after the objects they refer to, so they are destroyed first and
    // never point at something gone.
    ui::scoped_file_dialogs file_seam{files};
    ui::scoped_message_box box_seam{boxes};
    QWidget main_window;
    int32_t layer_count = 0;
    std::vector<std::string> events;  // panel and view calls, in order
    import_links links;
    import_route_table routes;
    std::vector<std::string> routed;

    void SetUp() override {
        // File types come from these libraries. A fatal failure in SetUp makes gtest skip the test
        // body, so a missing library is named here and not by a crash later.
        ASSERT_NE(dova::test::program_readers().outside()._ZA, nullptr) << "gerberread.so did not bind";
        ASSERT_NE(dova::test::program_readers().outside()._ZA2, nullptr) << "drillread.so did not bind";
        fake.reset();
        reads.clear();
        added_per_read = 1;
        za_calls = za2_calls = 0;
        detectors._ZA = counted_za;
        detectors._ZA2 = counted_za2;
        dova::test::fill_boardcore_table(core);
        // Must come after fill_boardcore_table, which sets the entries of this table.
        core._readGerbData = recording_read;
        fake.script<X::_readGerbData>(1);
        // The board starts with two layers, so a test that counts layers starts from 2.
        fake.work(work).layers = {{"PADS", 580}, {"ReadyPads", 581}};
        for (int n = 1; n <= layer_type_row_count; ++n) types.rows.push_back(builtin_layer_type(n));
        links.core = &core;
        links.work = [this] { return work; };
        links.outside = &detectors;
        links.types = &types;
        links.layer_count = [this] { return layer_count; };
        // Only a path so far: nothing is written there until a test wants a default project.
        links.default_project = root.path() / "default.dova";
        links.set_recolour_new_layers = [this](bool on) { events.push_back(on ? "recolour on" : "recolour off"); };
        links.refresh_layer_panel = [this] { events.push_back("refresh"); };
        links.register_new_layers = [this] { events.push_back("register"); };
        links.repaint_view = [this] { events.push_back("paint"); };
        links.lookup = lookup.fn();
        links.main_window = &main_window;
        // Each road notes its enum value and the file name, as in "4 job.stc" for a stencil job.
        // The tcm and lmd roads are left unset.
        for (import_route r : {import_route::project, import_route::picture, import_route::dxf, import_route::stc_job})
            routes.set(r, [this, r](const std::string& p) {
                routed.push_back(std::to_string(static_cast<int>(r)) + " " + fs::path(p).filename().string());
            });
    }
    // The progress strip belongs to the process, so its state would otherwise carry over into the
    // next test.
    void TearDown() override { ResetProgress(); }

    static import_file file_of(const fs::path& p) { return {WideToGbk(p.u16string()), p.u16string()}; }
    std::string traced_read(const std::vector<import_file>& f) {
        // The loop traces to standard output; capturing keeps the test's output readable and lets
        // a test check the trace. Only one capture may run at a time.
        testing::internal::CaptureStdout();
        ImportFileList(f, links);
        return testing::internal::GetCapturedStdout();
    }
    std::vector<std::string> calls_named(std::string_view name) const { return fake.calls_named(name); }
    // A stencil job whose road adds a layer "job", read between the files.
    fs::path job_whose_road_adds_a_layer() {
        const fs::path stc = root.path() / "job.stc";
        write_file(stc, "not gerber");
        // Replaces the recording road, so routed stays empty for this job and the layer "job" is
        // the sign that the road ran.
        routes.set(import_route::stc_job, [this](const std::string&) { fake.work(work).layers.emplace_back("job", 20); });
        return stc;
    }
    void read_with_routes(const std::vector<import_file>& f) {
        testing::internal::CaptureStdout();
        ImportFileList(f, links, &routes);
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(ReadingLoop, ACopperAndADrillFileAreReadWithTheirRecords) {
    const std::string trace = traced_read({file_of(gtl), file_of(drill)});
    // The Gerber detector is asked about both files, the drill detector only about the one the
    // first did not take.
    EXPECT_EQ(za_calls, 2);
    EXPECT_EQ(za2_calls, 1);
    EXPECT_EQ(trace, "end\r\nend\r\n");
    ASSERT_EQ(reads.size(), 2u);
    int32_t drl_colour = 0, drl_draw = 0;
    // Colour and draw flag are taken from the type table, so a change to its DRL row does not
    // break this test.
    RecognizeLayerType(types, "DRL", &drl_colour, &drl_draw);
    // The reserved host value (two ints), five -1 format fields, one unset int,
    // kind, colour, draw flag, and the two new-layer flags.
    EXPECT_EQ(reads[0].type, 1);
    EXPECT_EQ(reads[0].path, gtl.u16string());
    EXPECT_EQ(reads[0].record, (std::vector<int32_t>{0, 0, -1, -1, -1, -1, -1, 0, 11, 0x80FF00, 1, 0, 0}));
    EXPECT_EQ(reads[1].type, 10);
    EXPECT_EQ(reads[1].path, drill.u16string());
    EXPECT_EQ(reads[1].record, (std::vector<int32_t>{1, 1, 1, 2, 4, 0, 50, drl_colour, drl_draw}));
    // Reads this quick show no strip; it would name the file being read.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(reads[i].progress_shown);
        EXPECT_TRUE(reads[i].progress_item.endsWith(QString::fromStdU16String(reads[i].path))) << reads[i].progress_item.toStdString();
    }
    EXPECT_FALSE(process_progress().window()->isVisible());
    // Registering and painting happen once for the whole list, not once per file.
    EXPECT_EQ(events, (std::vector<std::string>{"register", "paint"}));
    EXPECT_TRUE(boxes.shown.empty());
}

// A read that lasts past the long work's delay, which shows the strip.
int32_t slow_read(void* w, const void* path, boardcore_progress_fn progress, int32_t type, void* options) noexcept {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return recording_read(w, path, progress, type, options);
}

TEST_F(ReadingLoop, ALongReadShowsTheStripWithItsFileUntilTheEnd) {
    core._readGerbData = slow_read;
    traced_read({file_of(gtl)});
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_TRUE(reads[0].progress_shown);
    EXPECT_EQ(reads[0].progress_title, QStringLiteral("Load ..."));
    EXPECT_TRUE(reads[0].progress_item.endsWith(QString::fromStdU16String(gtl.u16string())))
        << reads[0].progress_item.toStdString();
    EXPECT_FALSE(process_progress().window()->isVisible());
    EXPECT_EQ(events, (std::vector<std::string>{"register", "paint"}));
}

// A stencil job the layer read does not take: it adds no layer itself.
int32_t read_all_but_jobs(void* w, const void* path, boardcore_progress_fn progress, int32_t type,
                          void* options) noexcept {
    // Set again before every read, so a value chosen by the test itself would be lost. Files
    // ending in ".stc" add nothing, the others one layer.
    added_per_read = fs::path(static_cast<const char16_t*>(path)).extension() == ".stc" ? 0 : 1;
    return recording_read(w, path, progress, type, options);
}

// A list split into runs at a stencil job keeps one strip: once the reads
// together have lasted the delay it stays up through the later runs (no
// window hidden and shown again 0.3 s later) and goes at the end.
int32_t slow_first_read(void* w, const void* path, boardcore_progress_fn progress, int32_t type,
                        void* options) noexcept {
    // recording_read stores the call only after this wait, so the list is empty for the first read
    // alone and the later ones are quick.
    if (reads.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return read_all_but_jobs(w, path, progress, type, options);
}

TEST_F(ReadingLoop, AStripShownInOneRunStaysThroughTheRunsAfterIt) {
    core._readGerbData = slow_first_read;
    // The stencil job ends the first run, so the drill file is read in the second. It is quick
    // itself, which means that a strip seen during it was left up from the first run.
    read_with_routes({file_of(gtl), file_of(job_whose_road_adds_a_layer()), file_of(drill)});
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_TRUE(reads[2].progress_shown) << "the strip was hidden between the runs";
    EXPECT_TRUE(reads[2].progress_item.endsWith(QString::fromStdU16String(drill.u16string())))
        << reads[2].progress_item.toStdString();
    EXPECT_FALSE(process_progress().window()->isVisible());
}

TEST_F(ReadingLoop, FailedReadsShowTheirPathAtOnceAndErrorLayersTheLineCodeText) {
    // Three failures in a row show that the loop goes on after one, with a box for each file in
    // order.
    fake.script<X::_readGerbData>(0);
    traced_read({file_of(gtl), file_of(drill), file_of(gtl)});
    ASSERT_EQ(reads.size(), 3u);
    ASSERT_EQ(boxes.shown.size(), 3u);
    for (const auto& b : boxes.shown) {
        EXPECT_EQ(b.parent, nullptr);
        EXPECT_EQ(b.caption, QStringLiteral("error"));
    }
    EXPECT_EQ(boxes.shown[1].text.toStdU16String(), drill.u16string());
    // The error text is asked for only after a read that succeeded; a failed one has shown its box
    // already.
    EXPECT_TRUE(calls_named("_readGerbData_error_ret").empty());

    boxes.shown.clear();
    fake.script<X::_readGerbData>(1);
    // Now the read succeeds but boardcore reports an error layer. That box belongs to the main
    // window and takes its text from the lookup, unlike the one for a failed read, which has no
    // parent.
    fake.script<X::_readGerbData_error_ret>(1);
    traced_read({file_of(gtl)});
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].parent, &main_window);
    EXPECT_EQ(lookup.asked, std::vector<std::u16string>{u"main_gbr_err_info/line_code"});
}

// A reader that refuses the file says why on the standard output, as the
// reader libraries do; the box shows that below the path, and the text still
// reaches the standard output.
int32_t refusing_read(void*, const void*, boardcore_progress_fn, int32_t type, void*) noexcept {
    // A line that gives no reason, printed first, so the box has to pick the right line from the
    // output.
    std::printf("read  ---drl\r\n");
    if (type == 10) std::printf("drillread: the file holds more than 2000000 holes, slots and routes\n");
    else std::printf("gerberread: line 7: an aperture size beyond what a drawing can hold\n");
    return 0;
}

TEST_F(ReadingLoop, ARefusedFileShowsWhyBelowItsPath) {
    core._readGerbData = refusing_read;
    const std::string trace = traced_read({file_of(drill), file_of(gtl)});
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text.toStdU16String(),
              drill.u16string() + u"\nthe file holds more than 2000000 holes, slots and routes");
    EXPECT_EQ(boxes.shown[1].text.toStdU16String(),
              gtl.u16string() + u"\nline 7: an aperture size beyond what a drawing can hold");
    EXPECT_NE(trace.find("drillread: the file holds more than 2000000"), std::string::npos) << trace;
    EXPECT_NE(trace.find("gerberread: line 7"), std::string::npos) << trace;
}

// A stop the read never looked at again: Esc lands after the reader's last
// progress check, so the read runs to its end and adds its layers. The board
// still ends as it was before the file, and no later file is read.
int32_t read_then_stop_asked(void* w, const void* path, boardcore_progress_fn progress, int32_t type,
                             void* options) noexcept {
    const int32_t result = recording_read(w, path, progress, type, options);
    // Comes after recording_read has added its layers, so the loop finds the stop together with a
    // read that looks finished.
    cancel_long_work();
    return result;
}

TEST_F(ReadingLoop, AStopAskedAfterTheReadsLastCheckTakesItsLayersOffAgain) {
    core._readGerbData = read_then_stop_asked;
    // With two layers from one read, taking off only the last one would leave three on the board
    // and fail the count below.
    added_per_read = 2;
    traced_read({file_of(gtl), file_of(drill)});
    EXPECT_EQ(reads.size(), 1u);
    ASSERT_EQ(fake.work(work).layers.size(), 2u);
    EXPECT_EQ(fake.work(work).layers[0].name, "PADS");
    EXPECT_EQ(fake.work(work).layers[1].name, "ReadyPads");
    // A stop is the user's wish and not a failed read, so no box is shown for it.
    EXPECT_TRUE(boxes.shown.empty());
}

// The second read of the open is stopped after its last check: the first
// file keeps its layers, the second loses its own, the third is not read.
int32_t second_read_stopped(void* w, const void* path, boardcore_progress_fn progress, int32_t type,
                            void* options) noexcept {
    const int32_t result = recording_read(w, path, progress, type, options);
    // The second call has just been stored, so the size is 2 during the second read only.
    if (reads.size() == 2) cancel_long_work();
    return result;
}

TEST_F(ReadingLoop, AStopKeepsTheFilesReadBeforeAndEndsTheOpen) {
    core._readGerbData = second_read_stopped;
    traced_read({file_of(gtl), file_of(drill), file_of(gtl)});
    EXPECT_EQ(reads.size(), 2u);
    // Two layers from the start and one from the first file. The second file's layer is gone, and
    // the third file would have raised the number of reads to 3.
    ASSERT_EQ(fake.work(work).layers.size(), 3u);
    EXPECT_EQ(fake.work(work).layers[2].name, "mixtape");
    EXPECT_EQ(fake.work(work).layers[2].kind, 1);
}

// A stencil job the layer read does not take adds its layers through its
// road, which runs after its read: the files after it wait for it, so the
// layers come in the order of the files.
TEST_F(ReadingLoop, LayersOfAJobRoadStayBetweenTheFilesAroundIt) {
    core._readGerbData = read_all_but_jobs;
    // The job's read is second and adds nothing; its road must then run before the drill file is
    // read. If roads ran after the whole list, "job" would come last.
    read_with_routes({file_of(gtl), file_of(job_whose_road_adds_a_layer()), file_of(drill), file_of(gtl)});
    std::vector<std::string> names;
    for (const auto& layer : fake.work(work).layers) names.push_back(layer.name);
    EXPECT_EQ(names, (std::vector<std::string>{"PADS", "ReadyPads", "mixtape", "job", "mixtape", "mixtape"}));
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(reads[2].type, 10);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ReadingLoop, ANameCodePage936CannotHoldIsReadThroughItsUtf16Path) {
    // This character lies outside the code page and takes two UTF-16 units, so the narrow path
    // cannot name the file.
    const fs::path smiley = root.path() / fs::path(u"\U0001F600.gtl");
    fs::copy_file(gtl, smiley);
    const std::string trace = [&] {
        testing::internal::CaptureStdout();
        std::vector<std::u16string> queued{smiley.u16string()};
        // Only the import link is set, so the queue must manage without the others.
        queued_file_links q;
        q.import_files = [this](const std::vector<import_file>& f) { ImportFileList(f, links); };
        OpenQueuedFiles(queued, q);
        return testing::internal::GetCapturedStdout();
    }();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].path, smiley.u16string());
    EXPECT_EQ(reads[0].type, 1);  // the detector read the file: Gerber
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ReadingLoop, MissingDetectorsReadGerberAndKeepTheDrillDefaults) {
    // The Gerber detector alone is enough to send the file to the drill reader. The five format
    // fields then keep their starting values, 1, 1, 1, 2 and 4.
    detectors._ZA2 = nullptr;
    traced_read({file_of(drill)});
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].type, 10);
    EXPECT_EQ((std::vector<int32_t>(reads[0].record.begin(), reads[0].record.begin() + 5)),
              (std::vector<int32_t>{1, 1, 1, 2, 4}));
    // Without the first detector there is nothing to turn the file away from Gerber, so the drill
    // file is read as type 1.
    detectors._ZA = nullptr;
    traced_read({file_of(drill)});
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[1].type, 1);
}

TEST_F(ReadingLoop, TheDefaultProjectIsReadFirstIntoAnEmptyBoardOnly) {
    traced_read({file_of(gtl)});
    EXPECT_TRUE(calls_named("_readLLHfile").empty());  // none there yet

    write_file(links.default_project, "GBR5.6");
    fake.clear_log();
    events.clear();
    traced_read({file_of(gtl)});
    const std::vector<std::string> log = fake.log();
    // Finds the first logged call that starts with the name. Both positions compared below point
    // into the one copied log, so the smaller is the earlier call.
    const auto at = [&](std::string_view name) {
        return std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.starts_with(name); });
    };
    ASSERT_NE(at("_readLLHfile("), log.end());
    EXPECT_LT(at("_readLLHfile("), at("_readGerbData("));
    EXPECT_NE(at("_readLLHfile(")->find("default.dova"), std::string::npos);
    // Recolouring is switched off while the default project is read and back on before the chosen
    // file's layers are registered, so the project's layers are not treated as new ones.
    EXPECT_EQ(events, (std::vector<std::string>{"recolour off", "refresh", "recolour on", "register", "paint"}));

    // The link reads this member on each import, so the board now counts as filled and the default
    // project, still on disk, is left alone.
    layer_count = 3;
    fake.clear_log();
    traced_read({file_of(gtl)});
    EXPECT_TRUE(calls_named("_readLLHfile").empty());
}

TEST_F(ReadingLoop, TheAutomaticImportRoutesSingleFilesByEnding) {
    struct route_case {
        std::vector<fs::path> chosen;
        std::vector<std::string> routed;
        std::size_t reads;
    };
    // The single files do not exist: the ending alone picks the road, and its case does not
    // matter, unlike in the queue. Two files take no road even when one alone would, and give two
    // reads.
    const route_case cases[] = {
        {{"/j/BOARD.DOVA"}, {"0 BOARD.DOVA"}, 0},
        {{"/j/x.Dova"}, {"0 x.Dova"}, 0},
        {{"/j/p.jpg"}, {"1 p.jpg"}, 0},
        {{"/j/p.BMP"}, {"1 p.BMP"}, 0},
        {{"/j/d.dxf"}, {"2 d.dxf"}, 0},
        {{gtl, gtl}, {}, 2},
    };
    for (const route_case& c : cases) {
        routed.clear();
        reads.clear();
        files.answer(c.chosen);
        testing::internal::CaptureStdout();
        ImportFilesAuto(links, routes);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(routed, c.routed) << c.chosen.front();
        EXPECT_EQ(reads.size(), c.reads) << c.chosen.front();
    }
    EXPECT_EQ(files.asked.back().caption, QStringLiteral("Open Gerber File"));

    // Two DXF files go through the loop; a cancelled choice does nothing.
    reads.clear();
    const fs::path dxf_a = root.path() / "a.dxf", dxf_b = root.path() / "b.dxf";
    write_file(dxf_a, "0\nEOF\n");
    write_file(dxf_b, "0\nEOF\n");
    files.answer({dxf_a, dxf_b});
    testing::internal::CaptureStdout();
    ImportFilesAuto(links, routes);
    // The second import gets a cancelled choice. The two reads counted below are those of the
    // first.
    files.cancel();
    ImportFilesAuto(links, routes);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(reads.size(), 2u);
    EXPECT_TRUE(routed.empty());
}

TEST_F(ReadingLoop, AJobFileThatAddsNoLayerTakesItsRoadThenTheErrorBox) {
    const fs::path stc = root.path() / "job.stc";
    write_file(stc, "not gerber");
    added_per_read = 0;
    fake.script<X::_readGerbData>(0);
    files.answer({stc});
    testing::internal::CaptureStdout();
    ImportFilesAuto(links, routes);
    testing::internal::GetCapturedStdout();
    // The road is tried once although the read failed, and the box comes only because the board
    // still has no new layer after it.
    EXPECT_EQ(routed, std::vector<std::string>{"4 job.stc"});
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.toStdString(), stc.string());

    // The job added a layer: no box. An empty road only traces.
    routed.clear();
    boxes.shown.clear();
    // The read still fails and adds nothing, so the layer from this road is what keeps the box
    // away.
    routes.set(import_route::stc_job, [this](const std::string&) { fake.work(work).layers.emplace_back("job", 20); });
    files.answer({stc});
    testing::internal::CaptureStdout();
    ImportFilesAuto(links, routes);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(boxes.shown.empty());

    // This job type has no road set, so the import only writes a line saying so.
    const fs::path lmd = root.path() / "job.lmd";
    write_file(lmd, "x");
    files.answer({lmd});
    testing::internal::CaptureStdout();
    ImportFilesAuto(links, routes);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no lmd job road yet"), std::string::npos);
}

TEST_F(ReadingLoop, AQueuedJobThatAddsNoLayerIsReadAsAJob) {
    // This road adds no layer either, yet no box follows for the job: in a list, having a road is
    // enough to keep it from being shown as a failed read.
    routes.set(import_route::tcm_job, [this](const std::string& p) { routed.push_back("tcm " + fs::path(p).filename().string()); });
    const fs::path tcm = root.path() / "JOB.TCM", gbr = root.path() / "notes.txt";
    write_file(tcm, "Version, 4.0\r\n");
    write_file(gbr, "not gerber");
    added_per_read = 0;
    fake.script<X::_readGerbData>(0);
    testing::internal::CaptureStdout();
    ImportFileList({file_of(tcm), file_of(gbr)}, links, &routes);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(routed, std::vector<std::string>{"tcm JOB.TCM"});
    // Only the file that is no job shows the failed read.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.toStdString(), gbr.string());

    // Without the roads (the loop as other callers run it) the job is a
    // failed layer read like any other.
    routed.clear();
    boxes.shown.clear();
    testing::internal::CaptureStdout();
    // Without the routes argument the loop knows no jobs, so the same file now ends in the error
    // box.
    ImportFileList({file_of(tcm)}, links);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(routed.empty());
    EXPECT_EQ(boxes.shown.size(), 1u);
}

// ---- the main window ---------------------------------------------------------------

TEST_F(ReadingLoop, DropsOnTheMainWindowOpenTheirLocalFilesInOrder) {
    main_settings settings;
    CdovaDlg window({&core, 230});
    dova::tools::tool_manager tools(core, settings);
    window.AttachTools(&tools);
    command_dispatcher commands(tools, root.path() / "clip.bn");
    CIni ini;
    testing::internal::CaptureStdout();
    ini.Load(root.path() / "env_dova.ini");
    testing::internal::GetCapturedStdout();
    links.main_window = &window;
    // The call adds the commands and readies the window for drops. What it returns is the command
    // line's way in, used with the pipe below.
    const queued_files_opener open = AddOpenFilesCommands(commands, window, links, routes, ini);
    ASSERT_TRUE(open);
    EXPECT_TRUE(commands.has_handler(import_auto_command));

    // Copied into the test folder so that the last dropped file has a folder of its own, which can
    // be told apart from the fixtures' folder.
    const fs::path third = root.path() / "c.gbl";
    fs::copy_file(fixture("gerber/boards/8bit-mixtape/mixtape.gbl"), third);
    const auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        // Qt hands a drop to the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        testing::internal::CaptureStdout();
        // sendEvent returns only after the window has handled the event, so the events and their
        // data may live on the stack.
        QCoreApplication::sendEvent(&window, &enter);
        QCoreApplication::sendEvent(&window, &event);
        testing::internal::GetCapturedStdout();
    };
    const QUrl a = QUrl::fromLocalFile(QString::fromStdU16String(gtl.u16string()));
    const QUrl b = QUrl::fromLocalFile(QString::fromStdU16String(drill.u16string()));
    const QUrl c = QUrl::fromLocalFile(QString::fromStdU16String(third.u16string()));

    // While this flag is set a dropped file is ignored. The empty drop after it must be harmless
    // as well.
    tools.edit_centre_open = true;
    drop({a});
    drop({});
    EXPECT_TRUE(reads.empty());
    tools.edit_centre_open = false;
    drop({QUrl("http://example.com/x.gtl")});
    EXPECT_TRUE(reads.empty());

    // The web address is left out and the three local files keep their order around it.
    drop({a, QUrl("http://example.com/x.gtl"), b, c});
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].path, gtl.u16string());
    EXPECT_EQ(reads[1].path, drill.u16string());
    EXPECT_EQ(reads[2].path, third.u16string());
    // The third file's folder is remembered for the next Gerber choice.
    folder_memory_links memory_links;
    memory_links.settings = &ini;
    folder_memory memory(memory_links);
    // The remembered path is stored as UTF-16 bytes with two zero units at the end, so a folder of
    // 4 characters gives 2 × (4 + 2) = 12 bytes.
    const std::u16string folder = root.path().u16string() + std::u16string(2, u'\0');
    EXPECT_EQ(memory.GetReadGerberPath(), std::string(reinterpret_cast<const char*>(folder.data()), 2 * folder.size()));

    // A pipe named like a project, on the command line (the opener's road)
    // or dropped, is never opened: a box names it, the other files are read.
    const fs::path pipe = root.path() / "pipe.dova";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    reads.clear();
    boxes.shown.clear();
    testing::internal::CaptureStdout();
    open({pipe.u16string(), third.u16string()});
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.toStdString().find(pipe.string()), std::string::npos);
    // The pipe has a project's ending, yet the file behind it is still read: the pipe is taken out
    // before the queue looks for a project.
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].path, third.u16string());
    reads.clear();
    boxes.shown.clear();
    // Alone in a drop, the pipe still gives its box, although there is nothing left to read.
    drop({QUrl::fromLocalFile(QString::fromStdU16String(pipe.u16string()))});
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(reads.empty());
}

}  // namespace
