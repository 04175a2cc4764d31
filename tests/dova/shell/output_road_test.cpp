// The outputs end to end: the main window offscreen over the built
// boardcore.so, its save dialog scripted. A real board read, everything
// selected and written as one Gerber file that gerbv draws like the board;
// a paste layer's pads moved to the pads layer and written as pad lines
// that gerbv reads; the board written as a PDF that qpdf accepts; its
// picture written as a PNG, and a QR code drawn on it read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <filesystem>
#include <string>
#include <numeric>
#include <vector>

#include "common/host_primitive.h"
#include "export_fixture.h"
#include "road_library.h"
#include "image_compare.h"
#include "picture_check.h"
#include "fs/fs.h"
#include "dynlib/dynlib.h"
#include "services/library_bindings.h"
#include "process/process.h"
#include "services/gbk_text.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/edit_commands.h"
#include "shell/output/export_commands.h"
#include "shell/output/gerber_output.h"

namespace {

namespace fs = std::filesystem;
constexpr int32_t gerber_file_type = 1;
constexpr int32_t move_selection_to_layer = 1006;  // _EDIT_sellecDO's code

dova::test::road_library& library() { return dova::test::road_library::instance(); }

using dova::test::run_tool;

class OutputRoadTest : public dova::test::ExportFixture {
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
        // The program's links of the window, with the fixture's settings,
        // folder memory and texts.
        export_links l = WindowExportLinks(dlg, core, settings, ini, links.lookup, links.project_path);
        l.folders = folders.get();
        AddExportCommands(commands, std::move(l));
        dova::test::show_window(dlg, side);
    }
    void TearDown() override {
        if (work) library().table._destroyObj(work);
    }

    // Every Gerber file of the board, read as the open dialog reads it.
    void read_board(const std::string& board) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dova::test::fixture("gerber/boards/" + board)))
            if (e.path().extension() == ".gbr") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        ASSERT_FALSE(files.empty());
        for (const fs::path& f : files) {
            const std::u16string path = f.u16string();
            ASSERT_NE(library().table._readGerbData(work, path.c_str(), nullptr, gerber_file_type, nullptr), 0) << f;
        }
        dlg.RegisterNewLayers();
    }
    // The layers' names and visible flags, by index.
    std::vector<std::pair<std::string, int32_t>> layers() const {
        const BoardcoreExportTable& core = library().table;
        layer_para_ex p;
        while (core._getLayerParaEx(work, &p) != 0) {
        }
        std::vector<std::pair<std::string, int32_t>> out;
        while (core._getLayerParaEx(work, &p) != 0) out.emplace_back(p.name ? p.name : "", p.visible);
        return out;
    }
    void save(const char* name) {
        const fs::path shots = DOVA_SCREENSHOTS_DIR;
        fs::create_directories(shots);
        EXPECT_TRUE(dlg.grab().save(QString::fromStdString((shots / name).string())));
    }
    // The board drawn by boardcore over gerbv's window (the canvas is side
    // pixels square), as the host reads the canvas.
    QImage board_over(const dova::test::render_window& win) {
        const BoardcoreExportTable& core = library().table;
        const auto corner = [&](double v) {
            const double k = std::round(v * win.dpi);
            return (k + (k > 0 ? 0.25 : -0.25)) / win.dpi;
        };
        const double x = corner(win.origin_x), y = corner(win.origin_y);
        const double box[] = {x, y, x + win.width_px / win.dpi, y + win.height_px / win.dpi};
        core._setViewWH(work, side, side);  // the view is the whole canvas, as gerbv's window
        core._zoom_areas(work, box);
        core._setBackColor(work, 0);
        core._clearImage(work);
        core._draw(work, 0, nullptr);
        std::vector<uint8_t> buffer(static_cast<size_t>(side) * side * 3);
        core._display(work, buffer.data(), nullptr, 3, side * 3);
        QImage image(side, side, QImage::Format_RGB32);
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) {
                const uint8_t* p = &buffer[(static_cast<size_t>(r) * side + c) * 3];
                image.setPixel(c, r, qRgb(p[2], p[1], p[0]));
            }
        return image;
    }

    // Selects everything on the paste layer alone and moves it to the pads
    // layer; the layers' visible flags come back as they were.
    void move_paste_pads_to_pads_layer() {
        const BoardcoreExportTable& core = library().table;
        const auto before = layers();
        int32_t paste = -1;
        for (size_t i = 0; i < before.size(); ++i)
            if (before[i].first.find("F_Paste") != std::string::npos) paste = static_cast<int32_t>(i);
        ASSERT_GE(paste, 2);
        for (int32_t i = 0; i < static_cast<int32_t>(before.size()); ++i) core._setLayerDraw(work, i, i == paste);
        commands.DoCommand(30007);
        const double to_pads[] = {0.0, 0.0};
        core._EDIT_sellecDO(work, move_selection_to_layer, to_pads, 0.0);
        for (int32_t i = 0; i < static_cast<int32_t>(before.size()); ++i)
            core._setLayerDraw(work, i, before[i].second);
        dlg.RegisterNewLayers();
    }

    int32_t side = 0;
    void* work = nullptr;
    ui::manual_clock clock;
    dova::tools::tool_manager tools{library().table, settings};
    CdovaDlg dlg{{&library().table, 230}};
    command_dispatcher commands{tools, folder.path() / "clip.bn"};
};

TEST_F(OutputRoadTest, GerberPadLinesAndPdfOfARealBoard) {
    read_board("clockblock");
    const BoardcoreExportTable& core = library().table;

    // The silkscreens are hidden: their clear flashes clip the silk at the
    // pads, and in a file of several layers a clear item takes away every
    // layer written before it, where the board drawing clears within its
    // own layer. Hidden layers stay out of the file.
    const auto all = layers();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].first.find("SilkS") != std::string::npos) core._setLayerDraw(work, static_cast<int32_t>(i), 0);
    dlg.LayerPanel().RefillLayerList();
    // Everything selected, one Gerber file.
    commands.DoCommand(30007);
    dialogs.answers.push_back(QString::fromStdString(in_folder("board.gbr")));
    commands.DoCommand(export_gerber_selected_to1_command);
    ASSERT_TRUE(fs::exists(in_folder("board.gbr")));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown.front().find("gbr"), std::string::npos) << boxes.shown.front();
    save("output_gerber_pdf.png");

    std::array<double, 4> b{};
    core._getPCBDrawLayRect(work, b.data());
    const double margin = std::max(0.02, std::max(b[2] - b[0], b[3] - b[1]) * 0.03);
    dova::test::render_window win;
    win.dpi = std::floor(side / std::max(b[2] - b[0] + 2 * margin, b[3] - b[1] + 2 * margin));
    win.origin_x = std::floor((b[0] - margin) * win.dpi) / win.dpi;
    win.origin_y = std::floor((b[1] - margin) * win.dpi) / win.dpi;
    win.width_px = win.height_px = side;
    const fs::path png = folder.path() / "board.png";
    std::string error;
    ASSERT_TRUE(dova::test::render_with_gerbv(in_folder("board.gbr"), win, png, &error)) << error;
    const QImage theirs(QString::fromStdString(png.string()));
    theirs.save(QString::fromStdString((fs::path(DOVA_SCREENSHOTS_DIR) / "output_gerber_gerbv.png").string()));
    const QImage ours = board_over(win);
    ours.save(QString::fromStdString((fs::path(DOVA_SCREENSHOTS_DIR) / "output_gerber_board.png").string()));
    const dova::test::image_difference d =
        dova::test::compare_masks(dova::test::mask_of(ours, qRgb(0, 0, 0)), dova::test::mask_of(theirs, qRgb(255, 255, 255)));
    EXPECT_TRUE(d.same_size);
    EXPECT_GT(d.inked, 10000);
    EXPECT_LE(d.share(), 0.01) << d.differing << " of " << d.inked << " inked pixels differ";

    // The paste layer's pads onto the pads layer, then the pad lines.
    move_paste_pads_to_pads_layer();
    int32_t selected = 0;
    ASSERT_GT(core._getLayerObjNum(work, 0, &selected), 0) << "no pads on the pads layer";
    boxes.shown.clear();
    dialogs.answers.push_back(QString::fromStdString(in_folder("pads")));
    commands.DoCommand(export_pads_to_lines_command);
    ASSERT_TRUE(fs::exists(in_folder("pads.pph")));
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"owned Save: pph files saved!"});
    const fs::path pads_png = folder.path() / "pads.png";
    ASSERT_TRUE(dova::test::render_with_gerbv(in_folder("pads.pph"), win, pads_png, &error)) << error;
    const dova::test::ink_mask pads_ink =
        dova::test::mask_of(QImage(QString::fromStdString(pads_png.string())), qRgb(255, 255, 255));
    EXPECT_GT(std::count(pads_ink.ink.begin(), pads_ink.ink.end(), true), 1000) << "gerbv drew no pad lines";

    // The PDF.
    boxes.shown.clear();
    dialogs.answers.push_back(QString::fromStdString(in_folder("board")));
    commands.DoCommand(export_pdf_command);
    ASSERT_TRUE(fs::exists(in_folder("board.pdf")));
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"owned Save: pdf files saved!"});
    EXPECT_EQ(run_tool("qpdf", {"--check", in_folder("board.pdf")}), 0);
}

// The records of a CAM file's graphics and pads as the format describes
// them: "LINE n" or "POLYGON n" and n point pairs ending in 0, over as many
// lines as they take; "*PADS1 n" and n rows of six numbers.
struct cam_counts {
    int lines = 0, polygons = 0, pads = 0;
    bool well_formed = true;
};
cam_counts read_cam(const std::string& text) {
    cam_counts c;
    std::istringstream in(text);
    std::string word;
    bool graphic = false;
    while (in >> word) {
        if (word == "*GRAPHIC") graphic = true;
        if (word == "*END_GRAPHIC") graphic = false;
        if (graphic && (word == "LINE" || word == "POLYGON")) {
            long n = -1;
            in >> n;
            for (long i = 0; i < 2 * n; ++i) {
                long v;
                if (!(in >> v)) c.well_formed = false;
            }
            long end = -1;
            in >> end;
            if (n < 2 || end != 0) c.well_formed = false;
            ++(word == "LINE" ? c.lines : c.polygons);
        }
        if (word == "*PADS1") {
            in >> c.pads;
            for (long i = 0; i < 6L * c.pads; ++i) {
                long v;
                if (!(in >> v)) c.well_formed = false;
            }
        }
    }
    return c;
}

TEST_F(OutputRoadTest, DxfInMillimetresAndCamTextOfARealBoard) {
    read_board("clockblock");
    const BoardcoreExportTable& core = library().table;
    settings.DisplayUnitFactor = 25.4;  // millimetres
    dialogs.answers.push_back(QString::fromStdString(in_folder("board")));
    commands.DoCommand(export_dxf_command);
    ASSERT_TRUE(fs::exists(in_folder("board.dxf")));
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"owned Save: dxf files saved!"});
    std::array<double, 4> b{};
    core._getPCBDrawLayRect(work, b.data());
    dova::platform::process_options capture;
    capture.capture_output = true;
    const std::string extmax = dova::platform::run_program(
        "/usr/bin/python3", {"-c",
                             "import sys, ezdxf\n"
                             "d = ezdxf.readfile(sys.argv[1])\n"
                             "print('%.4f %.4f %d' % (*d.header['$EXTMAX'][:2], len(d.modelspace())))",
                             in_folder("board.dxf")}, capture).output;
    double x = 0, y = 0;
    int entities = 0;
    ASSERT_EQ(std::sscanf(extmax.c_str(), "%lf %lf %d", &x, &y, &entities), 3) << extmax;
    EXPECT_NEAR(x, b[2] * 25.4, 1e-3);
    EXPECT_NEAR(y, b[3] * 25.4, 1e-3);
    EXPECT_GT(entities, 100);

    boxes.shown.clear();
    dialogs.answers.push_back(QString::fromStdString(in_folder("board")));
    commands.DoCommand(export_cam_command);
    ASSERT_TRUE(fs::exists(in_folder("board.cam")));
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"owned Save: cam files saved!"});
    save("output_dxf_cam.png");
    const cam_counts cam = read_cam(read(in_folder("board.cam")));
    EXPECT_TRUE(cam.well_formed);
    EXPECT_GT(cam.lines, 10);
    EXPECT_GT(cam.pads, 10);
    EXPECT_GT(cam.polygons, 0);
}

}  // namespace

// The picture command over a real board: a PNG of the size the board and
// the settings give, the BMP it was made from removed, read by a reader of
// our own. Then a QR code drawn on the board with the QR tool, selected,
// and read back through the qrmaker entry the program binds at start-up.
TEST_F(OutputRoadTest, PictureOfARealBoardAndAQrCodeReadFromIt) {
    read_board("clockblock");
    const BoardcoreExportTable& core = library().table;
    constexpr int dpi = 300;
    ini.WriteInt("exp_bmp_dpi", "dpix", dpi);
    ini.WriteInt("exp_bmp_dpi", "dpiy", dpi);
    std::array<double, 4> b{};
    core._getPCBDrawLayRect(work, b.data());
    const double margin = std::min(0.3937007874015748, std::min(b[2] - b[0], b[3] - b[1]) / 4);
    dialogs.answers.push_back(QString::fromStdString(in_folder("board")));
    commands.DoCommand(export_picture_command);
    ASSERT_TRUE(fs::exists(in_folder("board.png")));
    EXPECT_FALSE(fs::exists(in_folder("board.bmp")));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown.front().find("PNG files saved!"), std::string::npos) << boxes.shown.front();
    const dova::test::picture_facts png = dova::test::read_picture("png", in_folder("board.png"));
    ASSERT_TRUE(png.ok) << png.output;
    EXPECT_EQ(png.width, static_cast<long>((b[2] - b[0] + 2 * margin) * dpi + 0.5));
    EXPECT_EQ(png.height, static_cast<long>((b[3] - b[1] + 2 * margin) * dpi + 0.5));
    EXPECT_GT(png.ink, png.width * png.height / 10) << "the board is missing from the picture";
    std::error_code ignored;
    fs::copy_file(in_folder("board.png"), fs::path(DOVA_SCREENSHOTS_DIR) / "output_picture.png",
                  fs::copy_options::overwrite_existing, ignored);

    // The QR tool's code over a selected rectangle on a layer of its own.
    LibraryBindings bindings(dova::platform::gbk_from_path(dova::platform::program_folder()));
    bindings.BindQrmakerLibrary();
    const qrmaker_decode_fn decoder = bindings.outside()._getqrstr;
    ASSERT_NE(decoder, nullptr) << "qrmaker.so was not bound";
    const int32_t layer = core._addLayer(work, "QR", 11);
    ASSERT_GE(layer, 0);
    const double box[] = {b[2] + 0.1, b[1], b[2] + 0.6, b[1] + 0.5};
    core._EDIT_sellectClear(work);
    core._EDIT_add(work, layer, 0, box, 0, 2);
    core._EDIT_sellectLayObjectAll(work, layer);
    const std::string job = "JOB-120 stencil";
    core._EDIT_bmp_gbr_add(work, 10 + layer, reinterpret_cast<const geo_point*>(job.c_str()),
                           static_cast<int32_t>(job.size()), 2002, 1);
    core._EDIT_sellectClear(work);
    core._EDIT_sellectLayObjectAll(work, layer);
    dlg.RegisterNewLayers();
    int32_t count = 0, found_on = -1;
    const char* text = core._si_selectobjs_qr(work, &count, decoder, &found_on);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), job);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(found_on, layer);
    core._drawHome(work);
    dlg.update();
    QApplication::processEvents();
    save("output_picture_qr.png");
}

// The laser program of a real board's paste pads: the pads moved to the
// pads layer, command 20014 writes the ".cnc" file; read back, its blocks
// are one per pad, each inside its pad, in a tour no longer than the
// greedy one through the same starts.
TEST_F(OutputRoadTest, LaserProgramOfARealBoardsPastePads) {
    read_board("clockblock");
    const BoardcoreExportTable& core = library().table;
    move_paste_pads_to_pads_layer();
    const int32_t count = static_cast<int32_t>(layers().size());
    for (int32_t i = 0; i < count; ++i) core._setLayerDraw(work, i, i == 0);
    dlg.RegisterNewLayers();  // the panel and the view show the pads alone

    // The pads as boardcore hands them to a host, boxed.
    host_primitive* pads = nullptr;
    double centre[2] = {};
    const int32_t n = core._d_select_netobj_s(work, 0, &pads, 1002, centre, 0, 0, 0, 0);
    ASSERT_GT(n, 20);
    ASSERT_NE(pads, nullptr);
    std::vector<geo_rect> boxes_of_pads;
    for (int32_t i = 0; i < n; ++i) {
        const host_primitive& p = pads[i];
        geo_rect b{1e200, 1e200, -1e200, -1e200};
        const auto take = [&](double x, double y, double r) {
            b = {std::min(b.x1, x - r), std::min(b.y1, y - r), std::max(b.x2, x + r), std::max(b.y2, y + r)};
        };
        switch (std::abs(p.kind)) {
        case 1: take(p.x1, p.y1, p.size / 2); break;
        case 2: take(p.x1, p.y1, 0), take(p.x2, p.y2, 0); break;
        case 4: for (int32_t k = 0; k < p.count; ++k) take(p.points[k].x, p.points[k].y, 0); break;
        case 5: for (int32_t k = 0; k < p.count; ++k) take(p.arcs[k].x, p.arcs[k].y, p.arcs[k].diameter / 2); break;
        default: FAIL() << "pad record of kind " << p.kind;
        }
        boxes_of_pads.push_back(b);
    }

    boxes.shown.clear();
    dialogs.answers.push_back(QString::fromStdString(in_folder("pads")));
    commands.DoCommand(export_cnc_command);
    ASSERT_TRUE(fs::exists(in_folder("pads.cnc")));
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"owned Save: cnc files saved!"});
    save("output_cnc.png");

    // Blocks: each begins "M10" then a "G00" move; every coordinate of a
    // block lies in one pad, no pad has two blocks.
    const std::string text = dova::platform::read_file(in_folder("pads.cnc")).value_or("");
    ASSERT_EQ(text.rfind("open prog 1 clear\r\n", 0), 0u);
    ASSERT_GE(text.size(), 10u);
    EXPECT_EQ(text.substr(text.size() - 10), "M10\r\nG29\r\n");
    std::vector<std::vector<geo_point>> blocks;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ASSERT_FALSE(line.empty()) << "a bare line feed";
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        if (line.rfind("G00", 0) == 0) blocks.emplace_back();
        double x = 0, y = 0;
        if (line.rfind("G0", 0) == 0 && std::sscanf(line.c_str() + 3, "X%lfY%lf", &x, &y) == 2) {
            ASSERT_FALSE(blocks.empty()) << line;
            blocks.back().push_back({x, y});
        }
    }
    ASSERT_EQ(static_cast<int32_t>(blocks.size()), n) << "one block per pad";
    std::vector<int> used(static_cast<size_t>(n), 0);
    for (const auto& block : blocks) {
        int owner = -1;
        for (int32_t i = 0; i < n && owner < 0; ++i) {
            const geo_rect& b = boxes_of_pads[static_cast<size_t>(i)];
            if (std::all_of(block.begin(), block.end(), [&](geo_point p) {
                    return p.x > b.x1 - 1e-6 && p.x < b.x2 + 1e-6 && p.y > b.y1 - 1e-6 && p.y < b.y2 + 1e-6;
                }) && !used[static_cast<size_t>(i)])
                owner = i;
        }
        ASSERT_GE(owner, 0) << "a block outside every pad at " << block.front().x << " " << block.front().y;
        used[static_cast<size_t>(owner)] = 1;
    }

    // Tour order: the closed tour through the blocks' starts is no longer
    // than the nearest-neighbour tour through them.
    std::vector<geo_point> starts;
    for (const auto& block : blocks) starts.push_back(block.front());
    const auto length = [&](const std::vector<size_t>& order) {
        double l = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            const geo_point a = starts[order[i]], b = starts[order[(i + 1) % order.size()]];
            l += std::hypot(a.x - b.x, a.y - b.y);
        }
        return l;
    };
    std::vector<size_t> file_order(starts.size()), greedy{0};
    std::iota(file_order.begin(), file_order.end(), size_t{0});
    std::vector<char> seen(starts.size(), 0);
    seen[0] = 1;
    while (greedy.size() < starts.size()) {
        size_t best = 0;
        double d = HUGE_VAL;
        for (size_t i = 0; i < starts.size(); ++i) {
            const double e = std::hypot(starts[i].x - starts[greedy.back()].x, starts[i].y - starts[greedy.back()].y);
            if (!seen[i] && e < d) d = e, best = i;
        }
        seen[best] = 1;
        greedy.push_back(best);
    }
    EXPECT_LE(length(file_order), length(greedy)) << length(file_order) / length(greedy);
}
