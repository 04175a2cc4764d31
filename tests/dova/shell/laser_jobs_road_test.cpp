// Stencil jobs opened end to end: the main window offscreen over the built
// boardcore.so, its open dialog scripted. A real board's paste pads are
// written as an LMD, an STC and a TCM job (x mirrored, as the machines
// take them); the three import commands open them over the board, their
// layers join the layer panel and cover the pads; a damaged STC job shows
// the pop-up and keeps what was read; a queued JOB.TCM opens as a job. The
// export commands write the board's paste pads as the three jobs, with an
// error layer when a pad is smaller than the kerf, and the LMD job they
// wrote opens over the board.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>

#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/host_primitive.h"
#include "dialogs/layers/layer_type_recognition.h"
#include "dialogs/layers/layer_type_table.h"
#include "export_fixture.h"
#include "road_library.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/edit_commands.h"
#include "shell/files/import_file_list.h"
#include "shell/files/open_files_command.h"
#include "shell/files/project_commands.h"
#include "shell/output/export_commands.h"

namespace {

namespace fs = std::filesystem;
constexpr int32_t gerber_file_type = 1;
constexpr int32_t move_selection_to_layer = 1006;  // _EDIT_sellecDO's code
constexpr int32_t export_all_primitives = 1002;    // _d_select_netobj_s's op

dova::test::road_library& library() { return dova::test::road_library::instance(); }

// One pad outline as the cutter goes round it [in], closed.
using contour = std::vector<geo_point>;

// The outlines of the host records: rectangles, polygons, and rounds and
// curves by 32 points (every form the paste layer of the board holds).
std::vector<contour> contours_of(const host_primitive* p, int32_t n) {
    std::vector<contour> out;
    for (int32_t i = 0; i < n; ++i) {
        const host_primitive& r = p[i];
        contour c;
        if (std::abs(r.kind) == host_kind_rect) {
            c = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}};
        } else if (std::abs(r.kind) == host_kind_polygon && r.points) {
            c.assign(r.points, r.points + r.count);
        } else if (std::abs(r.kind) == host_kind_round) {
            for (int k = 0; k < 32; ++k)
                c.push_back({r.x1 + r.size / 2 * std::cos(k * M_PI / 16), r.y1 + r.size / 2 * std::sin(k * M_PI / 16)});
        } else if (std::abs(r.kind) == host_kind_curve && r.arcs) {
            for (int32_t k = 0; k < r.count; ++k) {
                const arc_vertex& v = r.arcs[k];
                const double a = v.start_angle * M_PI / 180;
                c.push_back({v.x + v.diameter / 2 * std::cos(a), v.y + v.diameter / 2 * std::sin(a)});
            }
        }
        if (c.size() < 3) continue;
        c.push_back(c.front());
        out.push_back(std::move(c));
    }
    return out;
}

// The three jobs of the contours, written as the machines read them: x
// negated; metres (LMD), millimetres (STC), 0.1 micrometres (TCM).
std::string lmd_of(const std::vector<contour>& cs) {
    std::string out(128, '\0');
    const auto name = [&](const char* n) {
        out.push_back(7);
        out += n;
        out.push_back(0);
    };
    const auto point = [&](int tag, geo_point p) {
        out.push_back(static_cast<char>(tag));
        const float xy[2] = {static_cast<float>(-p.x * 0.0254), static_cast<float>(p.y * 0.0254)};
        out.append(reinterpret_cast<const char*>(xy), sizeof xy);
    };
    name("pads 1");
    name("pads 2");
    name("LMD pads");
    for (const contour& c : cs)
        for (size_t i = 0; i < c.size(); ++i) point(i == 0 ? 12 : 13, c[i]);
    out.push_back(0);
    return out;
}
std::string stc_of(const std::vector<contour>& cs) {
    std::string out = "G05 T02\r\n";
    char line[96];
    for (const contour& c : cs)
        for (size_t i = 0; i < c.size(); ++i) {
            std::snprintf(line, sizeof line, i == 0 ? "M2\r\nG00X%.4fY%.4f\r\nG04D1\r\nM1\r\n" : "G01X%.4fY%.4f\r\nG04D1\r\n",
                          -c[i].x * 25.4, c[i].y * 25.4);
            out += line;
        }
    return out + "M2\r\n";
}
std::string tcm_of(const std::vector<contour>& cs) {
    std::string out = "Version, 4.0, made by DOVA, 20261215...12:00:00\r\nLayer,16,READYPADS\r\nFoilThickness, 1000\r\n";
    char line[96];
    for (const contour& c : cs)
        for (size_t i = 0; i < c.size(); ++i) {
            const long x = std::lround(-c[i].x * 254000), y = std::lround(c[i].y * 254000);
            const int kind = i == 0 ? 2 : i + 1 == c.size() ? 3 : 1;
            std::snprintf(line, sizeof line, "%ld,%ld,0,0,0,%d,0,16\r\n", x, y, kind);
            out += line;
        }
    return out;
}

// The open dialog answered from a list, each request recorded as
// "caption | filter"; no other dialog is expected.
class scripted_open_dialogs final : public ui::file_dialogs {
public:
    std::deque<QString> answers;
    std::vector<std::string> asked;
    std::optional<QString> open_file(QWidget*, const QString& caption, const QString&, const QString& filter) override {
        asked.push_back((caption + " | " + filter).toStdString());
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected open dialog";
            return std::nullopt;
        }
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QStringList> open_files(QWidget*, const QString&, const QString&, const QString&) override {
        ADD_FAILURE() << "unexpected dialog";
        return std::nullopt;
    }
    std::deque<QString> saves;  // save dialogs, answered in turn
    std::optional<QString> save_file(QWidget*, const QString& caption, const QString&, const QString&,
                                     const QString&) override {
        asked.push_back(("save: " + caption).toStdString());
        if (saves.empty()) {
            ADD_FAILURE() << "unexpected save dialog";
            return std::nullopt;
        }
        QString a = saves.front();
        saves.pop_front();
        return a;
    }
    std::optional<QString> choose_folder(QWidget*, const QString&, const QString&) override {
        ADD_FAILURE() << "unexpected dialog";
        return std::nullopt;
    }
};

class LaserJobsRoadTest : public dova::test::ExportFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(library().loaded) << "boardcore.so did not load";
        const BoardcoreExportTable& core = library().table;
        side = dova::test::screen_side();
        work = dova::test::new_document(core, side);
        ASSERT_NE(work, nullptr);
        dova::test::attach_window(dlg, tools, clock, work, [this](int32_t id) { commands.DoCommand(id); });
        edit_command_links edit;
        edit.lookup = links.lookup;
        AddEditCommands(commands, std::move(edit));
        // The program's links of the project and import commands.
        project_links p;
        p.core = &core;
        p.work = [this] { return dlg.Work(); };
        p.parent = &dlg;
        p.folders = folders.get();
        p.lookup = links.lookup;
        p.layer_count = [this] { return static_cast<int32_t>(dlg.LayerPanel().count()); };
        p.refresh_layer_panel = [this] { dlg.RegisterNewLayers(); };
        p.ask_clear_board = [this] { return commands.AskClearBoard(); };
        p.history_reset = [this] { commands.HistoryReset(); };
        p.board_redraw = [this] { commands.BoardRedraw(); };
        p.tool_cancel = [this] { commands.ToolCancel(); };
        p.redraw_board = [this] { tools.RedrawBoard(); };
        p.tools_redraw = [this] { tools.Redraw(); };
        p.sync_layer_list = [this] { dlg.SyncLayerList(); };
        FillImportRoutes(routes, p);
        AddProjectCommands(commands, p);
        // The export commands of the window, the laser settings dialog
        // skipped, and five output slots, one per layer role.
        ini.WriteInt("dialog_lmd_config_exp", "m_unshownext", 1);
        export_links e = WindowExportLinks(dlg, core, settings, ini, links.lookup, links.project_path);
        e.folders = folders.get();
        e.lmd_header = [this] { return job_texts.data(); };
        AddExportCommands(commands, std::move(e));
        const char* roles[] = {"readypads", "outline", "text", "cornerline", "mark"};
        job_strings[0] = "DOVA road test";
        for (int k = 0; k < 5; ++k) {
            job_strings[static_cast<size_t>(8 + 8 * k)] = roles[k];
            for (int n = 1; n < 8; ++n)
                job_strings[static_cast<size_t>(8 + 8 * k + n)] = std::string(roles[k]) + " " + std::to_string(n);
        }
        for (size_t i = 0; i < job_texts.size(); ++i) job_texts[i] = job_strings[i].c_str();
        for (int n = 1; n <= layer_type_row_count; ++n) types.rows.push_back(builtin_layer_type(n));
        open_queued = AddOpenFilesCommands(commands, dlg,
                                           WindowImportLinks(dlg, library().bindings, types, links.lookup, folder.path()),
                                           routes, ini);
        dova::test::show_window(dlg, side);
    }
    void TearDown() override {
        if (work) library().table._destroyObj(work);
    }

    // The paste layer of the board read, its pads moved onto the pads
    // layer (index 0, or the layer given), and the outlines of layer 0.
    std::vector<contour> read_paste_pads(double target_layer = 0.0) {
        const BoardcoreExportTable& core = library().table;
        const std::u16string paste = dova::test::fixture("gerber/boards/clockblock/clockblock-F_Paste.gbr").u16string();
        EXPECT_NE(core._readGerbData(work, paste.c_str(), nullptr, gerber_file_type, nullptr), 0);
        dlg.RegisterNewLayers();
        const int32_t n = core._getLayerNum(work);
        for (int32_t i = 0; i < n; ++i) core._setLayerDraw(work, i, i == n - 1);
        commands.DoCommand(30007);  // select all
        const double to_pads[] = {target_layer, 0.0};
        core._EDIT_sellecDO(work, move_selection_to_layer, to_pads, 0.0);
        core._EDIT_sellectClear(work);
        for (int32_t i = 0; i < n; ++i) core._setLayerDraw(work, i, 1);
        dlg.RegisterNewLayers();
        host_primitive* records = nullptr;
        double centre[2] = {};
        const int32_t count = core._d_select_netobj_s(work, 0, &records, export_all_primitives, centre, 0, 0, 0, 0);
        return contours_of(records, count);
    }

    std::vector<std::string> panel_names() {
        std::vector<std::string> names;
        layer_para_ex p;
        while (library().table._getLayerParaEx(work, &p) != 0) {
        }
        while (library().table._getLayerParaEx(work, &p) != 0) names.emplace_back(p.name ? p.name : "");
        return names;
    }
    int32_t index_of(const std::string& name) {
        const auto names = panel_names();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<int32_t>(i);
        return -1;
    }
    int32_t items_of(const std::string& name) {
        int32_t selected = 0;
        const int32_t i = index_of(name);
        return i < 0 ? -1 : library().table._getLayerObjNum(work, i, &selected);
    }
    // The box of one layer's drawing [in].
    std::array<double, 4> box_of(int32_t index) {
        const BoardcoreExportTable& core = library().table;
        const int32_t n = core._getLayerNum(work);
        for (int32_t i = 0; i < n; ++i) core._setLayerDraw(work, i, i == index);
        std::array<double, 4> b{};
        core._getPCBDrawLayRect(work, b.data());
        for (int32_t i = 0; i < n; ++i) core._setLayerDraw(work, i, 1);
        return b;
    }
    // The layer current, the view two wheel steps closer about a point
    // left of and below its middle, and the window saved as the picture.
    void show_current_close_up(const char* layer, const char* picture) {
        library().table._setCurLayer(work, index_of(layer));
        dlg.LayerPanel().RefillLayerList();
        commands.BoardRedraw();
        const QPoint centre(dlg.ViewSize().width * 2 / 5, dlg.ViewSize().height * 3 / 5);
        for (int step = 0; step < 2; ++step) {
            QWheelEvent wheel(QPointF(centre), QPointF(dlg.board_view()->mapToGlobal(centre)), QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            wheel.setTimestamp(static_cast<quint64>(1000 + step));
            QApplication::sendEvent(dlg.board_view(), &wheel);
        }
        QApplication::processEvents();
        const fs::path shots = DOVA_SCREENSHOTS_DIR;
        fs::create_directories(shots);
        EXPECT_TRUE(dlg.grab().save(QString::fromStdString((shots / picture).string())));
    }
    std::string job(const std::string& name, const std::string& bytes) {
        const std::string path = in_folder(name);
        write(path, bytes);
        return path;
    }

    int32_t side = 0;
    void* work = nullptr;
    ui::manual_clock clock;
    dova::tools::tool_manager tools{library().table, settings};
    CdovaDlg dlg{{&library().table, 230}};
    command_dispatcher commands{tools, folder.path() / "clip.bn"};
    import_route_table routes;
    layer_type_table types;
    queued_files_opener open_queued;
    scripted_open_dialogs opens;
    ui::scoped_file_dialogs use_opens{opens};
    std::array<std::string, 48> job_strings;
    std::array<const char*, 48> job_texts{};
};

TEST_F(LaserJobsRoadTest, TheThreeImportsOpenJobsOverTheBoardsPads) {
    const std::vector<contour> pads = read_paste_pads();
    ASSERT_GT(pads.size(), 20u) << "the paste layer gave no pad outlines";
    const auto pads_box = box_of(0);
    struct row {
        int32_t command;
        const char* file;
        std::string bytes;
        const char* layer;
    };
    const row rows[] = {{import_lmd_command, "job.lmd", lmd_of(pads), "LMD pads"},
                        {import_stc_command, "job.stc", stc_of(pads), "STC T02"},
                        {import_tcm_command, "job.tcm", tcm_of(pads), "READYPADS"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.file);
        opens.answers.push_back(QString::fromStdString(job(r.file, r.bytes)));
        testing::internal::CaptureStdout();
        commands.DoCommand(r.command);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(popups.empty());
        EXPECT_TRUE(opens.answers.empty());
        ASSERT_EQ(items_of(r.layer), static_cast<int32_t>(pads.size()));
        // The layer panel lists it, and its contours lie over the pads.
        EXPECT_EQ(static_cast<int32_t>(dlg.LayerPanel().count()), library().table._getLayerNum(work));
        const auto b = box_of(index_of(r.layer));
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(b[k], pads_box[k], 1e-4) << k;
    }
    // The queued JOB.TCM is read as a job, beside the others.
    const std::string queued = job("JOB.TCM", tcm_of({pads.front()}));
    testing::internal::CaptureStdout();
    open_queued({fs::path(queued).u16string()});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(boxes.shown, std::vector<std::string>{}) << "the queued job was taken for a failed layer";
    EXPECT_EQ(panel_names().back(), "READYPADS");
    EXPECT_EQ(items_of("READYPADS"), static_cast<int32_t>(pads.size()));  // the first READYPADS
    int32_t readypads = 0;
    for (const std::string& n : panel_names()) readypads += n == "READYPADS";
    EXPECT_EQ(readypads, 2);

    // A damaged STC job: the pop-up after the refresh, and the first
    // section kept.
    const std::string damaged = stc_of({pads[0], pads[1]}) + "G05 T03\r\nG00X1Y1\r\nG01X2Y2?\r\nM2\r\n";
    opens.answers.push_back(QString::fromStdString(job("damaged.stc", damaged)));
    expect_popup("open_laser_jobs_damaged");
    const int32_t before = library().table._getLayerNum(work);
    testing::internal::CaptureStdout();
    commands.DoCommand(import_stc_command);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(popups, std::vector<std::string>{"stc error: Read stc file error!"});
    EXPECT_EQ(library().table._getLayerNum(work), before + 1);
    EXPECT_EQ(panel_names().back(), "STC T02");

    // Close enough to a group of pads to see the contours round them, the
    // LMD job's (green, the current layer, drawn last) over the pads, the
    // other jobs hidden.
    const BoardcoreExportTable& core = library().table;
    for (const char* hidden : {"STC T02", "READYPADS", "clockblock-F_Paste.gbr"})
        for (size_t i = 0; i < panel_names().size(); ++i)
            if (panel_names()[i] == hidden) core._setLayerDraw(work, static_cast<int32_t>(i), 0);
    show_current_close_up("LMD pads", "open_laser_jobs.png");
}

TEST_F(LaserJobsRoadTest, TheExportsWriteThePastePadsAsJobsThatOpenOverTheBoard) {
    read_paste_pads(1.0);
    ASSERT_GT(library().table._getLayerObjNum(work, 1, nullptr), 20) << "the pads did not reach the ready-pads layer";
    const int32_t layers_before = library().table._getLayerNum(work);
    // Every pad in the normal block, so that one layer reads back.
    ini.WriteString("dialog_lmd_config_exp", "m_largepad", "1000");
    struct row {
        int32_t command;
        const char* file;
        const char* saved;
    };
    const row rows[] = {{export_lmd_command, "paste.LMD", "owned Save: lmd files saved!"},
                        {export_stc_command, "paste.STC", "owned Save: stc files saved!"},
                        {export_tcm_command, "paste.tcm", "owned Save: tcm files saved!"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.file);
        opens.saves.push_back(QString::fromStdString(in_folder(r.file)));
        boxes.shown.clear();
        testing::internal::CaptureStdout();
        commands.DoCommand(r.command);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(popups.empty());
        EXPECT_EQ(boxes.shown, std::vector<std::string>{r.saved});
        EXPECT_GT(read(in_folder(r.file)).size(), 1000u);
    }
    EXPECT_EQ(library().table._getLayerNum(work), layers_before) << "a clean job added a layer";

    // A kerf wider than the smallest paste pads: those pads vanish, and the
    // job says so on an error layer the panel shows.
    ini.WriteString("dialog_lmd_config_exp", "m_leaserdia", "0.9");
    opens.saves.push_back(QString::fromStdString(in_folder("wide.LMD")));
    boxes.shown.clear();
    testing::internal::CaptureStdout();
    commands.DoCommand(export_lmd_command);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"owned Save: lmd files saved!",
                                                     "owned Save: Errors on lmd errors layer!"}));
    EXPECT_EQ(panel_names().back(), "LMD errors");
    EXPECT_EQ(static_cast<int32_t>(dlg.LayerPanel().count()), library().table._getLayerNum(work));
    EXPECT_GT(items_of("LMD errors"), 0);

    // The first LMD job opens over the board: its pad contours lie on the
    // ready pads.
    opens.answers.push_back(QString::fromStdString(in_folder("paste.LMD")));
    testing::internal::CaptureStdout();
    commands.DoCommand(import_lmd_command);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(popups.empty());
    ASSERT_GE(index_of("readypads 3"), 0);
    const auto ready = box_of(1);
    const auto cut = box_of(index_of("readypads 3"));
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(cut[k], ready[k], 0.002) << k;

    // The cut contours and, drawn last as the current layer, the error
    // layer's outlines of the pads the wide kerf left out, over the black
    // board, the pads themselves hidden.
    library().table._setLayerDraw(work, 1, 0);
    show_current_close_up("LMD errors", "output_stencil_jobs.png");
}

}  // namespace
