// Drawings and layers at the right scale, as a user reaches them: the main
// window offscreen with its shipped menus, the dialogs made by the
// program's makers and played by a script.
//  - "Import DXF/DWG" over the built boardcore.so and cadimport.so with each
//    drawing of the fixtures: the sizes the unit dialog shows against
//    ezdxf's own reading, the layers after every re-read against a plain
//    read of the same file.
//  - "Zoom Image and Set" over the recording boardcore: what the resize
//    dialog hands boardcore, and what follows.
//  - The resize over boardcore.so on a real board.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QProcess>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/layers/dxf_unit.h"
#include "dialogs/layers/layer_resize.h"
#include "fake_boardcore.h"
#include "road_library.h"
#include "services/definition_files.h"
#include "services/gbk_text.h"
#include "services/language_table.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/handler_commands.h"
#include "shell/files/dxf_open.h"
#include "shell/files/project_commands.h"
#include "shell/files/recent_projects.h"
#include "shell/launch/scale_dialogs.h"
#include "shell/window/main_menus.h"
#include "test_support.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using unit_dlg = C_Dialog_dxf_set_unit;
using resize_dlg = C_Dialog_zoom_layer;
using dova::test::click;

constexpr int32_t zoom_layer_command = 60037;
constexpr int32_t dxf_read_type = 6;
constexpr int32_t gerber_read_type = 1;

// Open dialogs answered with one path each, the caption of each kept.
class chosen_files final : public ui::file_dialogs {
public:
    std::vector<QString> answers;
    std::vector<QString> asked;
    std::optional<QString> open_file(QWidget*, const QString& caption, const QString&, const QString&) override {
        asked.push_back(caption);
        if (answers.empty()) return std::nullopt;
        QString a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    std::optional<QStringList> open_files(QWidget*, const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> save_file(QWidget*, const QString&, const QString&, const QString&,
                                     const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> choose_folder(QWidget*, const QString&, const QString&) override { return std::nullopt; }
};

// The main window with its shipped menus over a boardcore table, with the
// project and handler commands and the scale dialogs' makers as the program
// registers them; modal runs, boxes and file choices scripted. side: the
// board canvas of a real library (0: the recording one, which has none).
struct scale_window {
    scale_window(const BoardcoreExportTable& table, void* board, int32_t side,
                 const std::function<void(scale_dialog_links&)>& adjust = {})
        : core(table), work(board), dlg{{&table, 230}}, tools{table, settings} {
        settings_file.SetWriter([](const fs::path&, std::string_view) { return true; });
        records = LoadToolbarAndMenuDefinitions(DOVA_RESOURCES_DIR);
        dlg.BuildMenusAndToolbars(records, texts, recent, {});
        dova::test::attach_window(dlg, tools, clock, work, [this](int32_t id) { commands.DoCommand(id); });
        if (side > 0) {
            dova::test::show_window(dlg, side);
        } else {
            dlg.RegisterNewLayers();
            dlg.resize(790, 740);
            dlg.show();
        }
        project_links p;
        p.core = &core;
        p.work = [this] { return work; };
        p.parent = &dlg;
        p.layer_count = [this] { return static_cast<int32_t>(dlg.LayerPanel().count()); };
        p.refresh_layer_panel = [this] { dlg.RegisterNewLayers(); };
        p.history_reset = [this] { commands.HistoryReset(); };
        p.board_redraw = [this] { commands.BoardRedraw(); };
        AddProjectCommands(commands, p);
        handlers = AddHandlerCommands(commands, dlg, {});
        // The template's own texts, whatever language files the build made.
        const text_lookup defaults = [](std::u16string_view, std::u16string_view, std::u16string_view d) {
            return std::u16string(d);
        };
        scale_dialog_links links = WindowScaleDialogLinks(dlg, commands, settings, settings_file, defaults);
        if (adjust) adjust(links);
        AddScaleDialogs(std::move(links));
    }
    ~scale_window() { RemoveScaleDialogs(); }

    QAction* menu_action(int32_t id) const {
        for (QAction* a : dlg.menu_bar()->findChildren<QAction*>())
            if (CommandOf(a) == id && a->menu() == nullptr) return a;
        return nullptr;
    }

    const BoardcoreExportTable& core;
    void* work;
    main_settings settings;  // millimetres
    CIni settings_file;
    language_table texts;
    definition_records records;
    recent_project_list recent{settings_file};
    ui::manual_clock clock;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CdovaDlg dlg;
    dova::tools::tool_manager tools;
    command_dispatcher commands{tools, folder.path() / "clip.bn"};
    std::shared_ptr<handler_commands> handlers;
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    dova::test::scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
    chosen_files files;
    ui::scoped_file_dialogs use_files{files};
};

// A document of boardcore.so shown in the window, destroyed after it.
struct real_board {
    real_board() {
        if (!library.loaded) return;
        side = dova::test::screen_side();
        work = dova::test::new_document(library.table, side);
    }
    ~real_board() {
        window.reset();
        if (work != nullptr) library.table._destroyObj(work);
    }
    const BoardcoreExportTable& core() const { return library.table; }

    dova::test::road_library& library = dova::test::road_library::instance();
    int32_t side = 0;
    void* work = nullptr;
    std::unique_ptr<scale_window> window;
};

// --- Import DXF/DWG over the built libraries ---

struct layer_state {
    std::string name;
    int32_t items;
    bool operator==(const layer_state&) const = default;
};
std::ostream& operator<<(std::ostream& o, const layer_state& l) { return o << l.name << ":" << l.items; }

std::vector<layer_state> layers_of(const BoardcoreExportTable& core, void* work) {
    std::vector<layer_state> out;
    layer_para_ex p;
    while (core._getLayerParaEx(work, &p) != 0) {
    }
    while (core._getLayerParaEx(work, &p) != 0) out.push_back({p.name ? p.name : "", core._getLayerObjN(work, p.index)});
    return out;
}

// The drawing's extent [inches] by ezdxf: the union of the layers it says
// the importer sends something on.
std::optional<geo_rect> ezdxf_extent(const fs::path& file, const fs::path& folder) {
    const fs::path out = folder / "expect.txt";
    const int code = QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                       {QStringLiteral(DXF_CHECK_SCRIPT), QStringLiteral("expect"),
                                        QString::fromStdString(file.string()), QString::fromStdString(out.string())});
    if (code != 0) return std::nullopt;
    std::ifstream in(out);
    geo_rect all = geo_rect_empty;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, '\t');) f.push_back(cell);
        if (f.size() != 12 || f[0] != "LAYER") continue;
        int items = 0;
        for (int i = 2; i < 8; ++i) items += std::stoi(f[static_cast<std::size_t>(i)]);
        if (items == 0) continue;
        all = {std::min(all.x1, std::stod(f[8])), std::min(all.y1, std::stod(f[9])), std::max(all.x2, std::stod(f[10])),
               std::max(all.y2, std::stod(f[11]))};
    }
    if (all.x1 > all.x2) return std::nullopt;
    return all;
}

// "w , h mm" as numbers.
std::pair<double, double> shown_size(const QString& text) {
    double w = -1, h = -1;
    EXPECT_EQ(std::sscanf(text.toStdString().c_str(), "%lf , %lf mm", &w, &h), 2) << text.toStdString();
    return {w, h};
}

void expect_relative(double got, double want, const char* what) {
    EXPECT_LE(std::fabs(got - want), 1e-4 * std::fabs(want)) << what << ": " << got << " against " << want;
}

// Sizes the unit dialog showed just before each re-read.
std::vector<QString>& sizes_before_reread() {
    static std::vector<QString> sizes;
    return sizes;
}

struct dxf_row {
    const char* file;   // below the fixtures' dxf folder
    const char* factor;  // the user's factor after the automatic re-read
    double factor_value;
    bool ok;  // leaves with OK, else with Cancel
    const char* screenshot;
};

void PrintTo(const dxf_row& r, std::ostream* out) { *out << r.file; }

class DxfUnitRoad : public ::testing::TestWithParam<dxf_row>, protected real_board {
protected:
    void SetUp() override {
        ASSERT_TRUE(library.loaded) << "boardcore.so did not load";
        ASSERT_NE(work, nullptr);
        // What the user saw before each re-read, then the program's own step.
        window = std::make_unique<scale_window>(core(), work, side, [](scale_dialog_links& s) {
            s.layers_read_again = [again = s.layers_read_again](int32_t first) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<unit_dlg*>(w)) sizes_before_reread().push_back(d->text(unit_dlg::id_size));
                again(first);
            };
        });
        sizes_before_reread().clear();
    }
};

TEST_P(DxfUnitRoad, TheUnitDialogShowsTheDrawingsSizeAndReadsItAgainAtTheFactor) {
    const dxf_row& r = GetParam();
    scale_window& w = *window;
    ASSERT_EQ(library.lacking({"_dxf_re_load", "_dxf_read_end", "_getPCBLayRect"}), std::vector<std::string>{});
    const fs::path file = dova::test::fixture(std::string("dxf/") + r.file);
    const std::optional<geo_rect> extent = ezdxf_extent(file, w.folder.path());
    ASSERT_TRUE(extent) << "ezdxf gave no extent";
    const double width_mm = (extent->x2 - extent->x1) * 25.4, height_mm = (extent->y2 - extent->y1) * 25.4;

    // A plain read of the same file on a board of its own: the layers each
    // pass must leave.
    std::vector<layer_state> read_layers;
    {
        void* plain = dova::test::new_document(core(), side);
        int32_t option = 0;
        const std::string gbk = dova::platform::gbk_from_path(file);
        ASSERT_NE(core()._readGerbData(plain, gbk.c_str(), nullptr, dxf_read_type, &option), 0);
        core()._dxf_read_end();
        read_layers = layers_of(core(), plain);
        core()._destroyObj(plain);
    }
    ASSERT_GT(read_layers.size(), 2u);

    std::vector<QString> shown;
    std::vector<std::vector<layer_state>> after_rereads;
    w.runner.expect([&](QDialog& d) {
        auto& u = dynamic_cast<unit_dlg&>(d);
        shown.push_back(u.text(unit_dlg::id_size));
        after_rereads.push_back(layers_of(core(), work));
        u.set_text(unit_dlg::id_factor, QString::fromLatin1(r.factor));
        click(u, unit_dlg::id_reimport);
        shown.push_back(u.text(unit_dlg::id_size));
        after_rereads.push_back(layers_of(core(), work));
        if (r.screenshot) dova::test::save_screenshot(u, r.screenshot);
        click(u, r.ok ? 1 : 2);
    });
    w.files.answers = {QString::fromStdString(file.string())};
    QAction* item = w.menu_action(import_dxf_command);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Import DXF/DWG");
    item->trigger();
    EXPECT_EQ(w.files.asked, std::vector<QString>{"Open dxf"});
    EXPECT_TRUE(w.runner.done());

    // The first size shown is ezdxf's extent; each later one that divided
    // by the factor: 25.4 (the automatic re-read), then the user's.
    ASSERT_EQ(sizes_before_reread().size(), 2u);
    ASSERT_EQ(shown.size(), 2u);
    std::printf("%s: %s, then %s, then %s\n", r.file, sizes_before_reread()[0].toStdString().c_str(),
                shown[0].toStdString().c_str(), shown[1].toStdString().c_str());
    const auto [w0, h0] = shown_size(sizes_before_reread()[0]);
    expect_relative(w0, width_mm, "first width");
    expect_relative(h0, height_mm, "first height");
    EXPECT_EQ(sizes_before_reread()[1], shown[0]);
    const auto [w1, h1] = shown_size(shown[0]);
    expect_relative(w1, width_mm / 25.4, "width at 25.4");
    expect_relative(h1, height_mm / 25.4, "height at 25.4");
    const auto [w2, h2] = shown_size(shown[1]);
    expect_relative(w2, width_mm / r.factor_value, "width at the user's factor");
    expect_relative(h2, height_mm / r.factor_value, "height at the user's factor");

    // Each pass leaves the read's layers with the read's item counts, and
    // OK or Cancel keeps them.
    for (const auto& layers : after_rereads) EXPECT_EQ(layers, read_layers);
    EXPECT_EQ(layers_of(core(), work), read_layers);
    EXPECT_EQ(w.dlg.LayerPanel().count(), static_cast<int>(read_layers.size()));
    // The import has ended: nothing is kept to read again.
    EXPECT_EQ(core()._dxf_re_load(work, 1.0), 0);
    EXPECT_TRUE(w.boxes.texts.empty());
    if (r.screenshot) dova::test::save_screenshot(w.dlg, std::string(r.screenshot) + "_board");
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DxfUnitRoad,
    ::testing::Values(dxf_row{"minnowboard-turbot-b-f400/TurbotB_F400.dxf", "1000", 1000, true, "dxf_unit_dialog"},
                      dxf_row{"minnowmax-a1/MinnowMax_RevA1_FAB.dxf", "39.37007874", 39.37007874, false, nullptr},
                      dxf_row{"minnowboard-turbot-a-library/female.dxf", "1000", 1000, true, nullptr}),
    [](const auto& info) { return std::string(std::array{"TurbotB", "MinnowMax", "Female"}[info.index]); });

// --- Zoom Image and Set over the recording boardcore ---

struct resize_record {
    int32_t type = 0, layer = -1;
    double fx = 0, fy = 0;
    std::string name;
};
std::vector<resize_record>& resizes() {
    static std::vector<resize_record> r;
    return r;
}
int32_t recording_all_funs(void* work, int32_t type, int32_t* ints, double* doubles, void* texts) {
    if (type == layer_resize_edit::resize_function && ints && doubles && texts)
        resizes().push_back({type, ints[0], doubles[0], doubles[1], *static_cast<const char* const*>(texts)});
    return dova::test::fake_boardcore::instance().call<boardcore_export::_all_funs_type>(work, type, ints, doubles,
                                                                                         texts);
}

// The recording boardcore with four layers after the pad layers; its
// _all_funs_type records what type 105 is handed.
struct recording_table {
    recording_table() {
        fake.reset();
        resizes().clear();
        dova::test::fill_boardcore_table(table);
        table._all_funs_type = recording_all_funs;
        for (const char* name : {"top.art", "bottom.art", "silk", "outline"}) table._addLayer(&work_token, name, 0);
    }
    dova::test::fake_boardcore& fake = dova::test::fake_boardcore::instance();
    BoardcoreExportTable table;
    int work_token = 0;
};

class ZoomLayerMenu : public ::testing::Test, protected recording_table {
protected:
    scale_window w{table, &work_token, 0};
};

TEST_F(ZoomLayerMenu, OkHandsTheChosenLayerFactorsAndNameToBoardcoreThenRefreshes) {
    w.dlg.LayerPanel().set_selected_row(3);
    w.runner.expect([](QDialog& d) {
        auto& z = dynamic_cast<resize_dlg&>(d);
        auto* layers = qobject_cast<QComboBox*>(z.item(resize_dlg::id_layer));
        EXPECT_EQ(layers->count(), 6);
        EXPECT_EQ(layers->currentIndex(), 3);
        EXPECT_EQ(layers->currentText(), "bottom.art");
        EXPECT_EQ(z.text(resize_dlg::id_name), "Layer_5");
        z.set_text(resize_dlg::id_x, "1.1");
        z.set_text(resize_dlg::id_y, "1.1");
        z.set_text(resize_dlg::id_name, QString::fromUtf8("底层 1.1"));
        dova::test::save_screenshot(z, "layer_resize_dialog");
        click(z, 1);
    });
    fake.clear_log();
    QAction* item = w.menu_action(zoom_layer_command);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Zoom Image and Set");
    item->trigger();
    EXPECT_TRUE(w.runner.done());

    ASSERT_EQ(resizes().size(), 1u);
    EXPECT_EQ(resizes()[0].layer, 3);
    EXPECT_DOUBLE_EQ(resizes()[0].fx, 1.1);
    EXPECT_DOUBLE_EQ(resizes()[0].fy, 1.1);
    EXPECT_EQ(resizes()[0].name, "\xb5\xd7\xb2\xe3 1.1") << "code page 936";
    // After boardcore: the layer panel refilled, the history reset, the board redrawn.
    const std::vector<std::string>& log = fake.log();
    const auto at = [&log](std::string_view prefix, std::size_t from = 0) {
        for (std::size_t i = from; i < log.size(); ++i)
            if (log[i].starts_with(prefix)) return i;
        return log.size();
    };
    const std::size_t resize = at("_all_funs_type(ptr,105,ptr,ptr,ptr)");
    ASSERT_LT(resize, log.size());
    const std::size_t refill = at("_getLayerParaEx", resize);
    const std::size_t history = at("_EDIT_canUnDoReDo(ptr,null,null)", resize);
    EXPECT_LT(refill, history);
    EXPECT_LT(history, log.size());
    EXPECT_LT(at("_draw(", history), log.size());
    EXPECT_TRUE(w.boxes.texts.empty());
}

TEST_F(ZoomLayerMenu, CancelAndARefusedFactorSendNothing) {
    w.runner.expect([this](QDialog& d) {
        auto& z = dynamic_cast<resize_dlg&>(d);
        z.set_text(resize_dlg::id_x, "0");
        z.set_text(resize_dlg::id_y, "2");
        w.boxes.expect(ui::id_ok);
        click(z, 1);
        EXPECT_TRUE(z.isVisible());
        click(z, 2);
    });
    fake.clear_log();
    w.menu_action(zoom_layer_command)->trigger();
    EXPECT_TRUE(resizes().empty());
    EXPECT_EQ(fake.count_calls("_all_funs_type"), 0);
    EXPECT_EQ(fake.count_calls("_EDIT_canUnDoReDo(ptr,null,null)"), 0);
    EXPECT_EQ(w.boxes.texts, std::vector<QString>{"X: gives a scale too near zero"});
}

// --- The resize over boardcore.so ---

class LayerResizeRoad : public ::testing::Test, protected real_board {
protected:
    void SetUp() override {
        ASSERT_TRUE(library.loaded) << "boardcore.so did not load";
        ASSERT_NE(work, nullptr);
        window = std::make_unique<scale_window>(core(), work, side);
    }
};

TEST_F(LayerResizeRoad, AResizedCopyOfARealLayerIsItsExtentTimesTheFactorsAboutTheOrigin) {
    scale_window& w = *window;
    const std::u16string path = dova::test::fixture("gerber/boards/core/core.GTL").u16string();
    ASSERT_NE(core()._readGerbData(work, path.c_str(), nullptr, gerber_read_type, nullptr), 0);
    w.dlg.RegisterNewLayers();
    const int32_t count = core()._getLayerNum(work);
    const int32_t source = count - 1;
    double before[4];
    core()._getPCBLayRect(work, before, source, source);
    w.dlg.LayerPanel().set_selected_row(source);

    w.runner.expect([](QDialog& d) {
        auto& z = dynamic_cast<resize_dlg&>(d);
        z.set_text(resize_dlg::id_x, "1.1");
        z.set_text(resize_dlg::id_y, "1.1");
        click(z, 1);
    });
    w.menu_action(zoom_layer_command)->trigger();
    EXPECT_TRUE(w.runner.done());
    ASSERT_EQ(core()._getLayerNum(work), count + 1);
    EXPECT_EQ(w.dlg.LayerPanel().count(), count + 1);
    double after[4];
    core()._getPCBLayRect(work, after, count, count);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(after[i], before[i] * 1.1, 1e-6) << i;
    EXPECT_EQ(core()._getLayerObjN(work, count), core()._getLayerObjN(work, source));
}

}  // namespace
