// Gerber export over the built libraries: a real board read through the
// program's reading loop, two of its layers exported through the layer
// export dialog in inch 2.5 and in metric 3.4, then each file rendered by
// gerbv against the program's own drawing of the layer it came from, and
// read back by our Gerber reader with the same item count. While
// boardcore.so writes no Gerber file the test reports itself skipped: the
// skip follows from what the export did, never from a flag.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/layers/folder_memory.h"
#include "dialogs/layers/gerber_format.h"
#include "dialogs/layers/layer_export.h"
#include "dialogs/layers/layer_type_table.h"
#include "fs/fs.h"
#include "image_compare.h"
#include "layer_dialog_test_support.h"
#include "services/gbk_text.h"
#include "services/library_bindings.h"
#include "services/main_settings.h"
#include "services/progress_window.h"
#include "services/small_dialogs.h"
#include "shell/files/import_file_list.h"
#include "shell/output/gerber_output.h"
#include "shell/output/layer_export_maker.h"
#include "test_support.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using dova::test::click;

// The work's drawing, square. The process keeps one draw object, made by its
// first document at that window's screen side (800 on the offscreen screen):
// a case run after a window case draws on that canvas, so the drawing asks
// for no more than it.
constexpr int canvas_px = 800;
constexpr double margin_share = 0.05;
constexpr double max_differing_share = 0.01;
constexpr uint32_t ink_colour = 0x00C0FF;
constexpr int32_t filled_draw_mode = 3;
constexpr int32_t gerber_file_type = 1;

// One number format chosen in the format dialog.
struct number_format {
    const char* name;
    int unit_id;  // the dialog's radio
    const char* int_digits;
    const char* dec_digits;
};

// Modal runs answered by the kind of dialog: the export dialog and the
// format dialog by their scripts, the failure pop-up closed and recorded.
class dialog_player final : public ui::modal_runner {
public:
    std::function<void(CForm_expert_sel_lay_path&)> export_dialog;
    std::function<void(CGBR_Out_fmt_form&)> format_dialog;
    std::vector<std::string> popups;

    int run(QDialog& dialog) override {
        dialog.setResult(0);
        dialog.show();
        if (auto* d = dynamic_cast<CForm_expert_sel_lay_path*>(&dialog); d && export_dialog) export_dialog(*d);
        else if (auto* f = dynamic_cast<CGBR_Out_fmt_form*>(&dialog); f && format_dialog) format_dialog(*f);
        else if (auto* p = dynamic_cast<c_show_info_only_mouse_can_close*>(&dialog)) {
            popups.push_back(p->text(c_show_info_only_mouse_can_close::id_message).toStdString());
            click(*p, c_show_info_only_mouse_can_close::id_ok);
        } else {
            ADD_FAILURE() << "unexpected modal run of " << dialog.windowTitle().toStdString();
        }
        if (dialog.isVisible()) {
            ADD_FAILURE() << dialog.windowTitle().toStdString() << " was left open";
            dialog.hide();
        }
        return dialog.result();
    }
};

// OK-only boxes answered OK and recorded; a question fails the test.
class recorded_boxes final : public ui::message_box {
public:
    std::vector<std::string> shown;
    int show(QWidget*, const QString& text, const QString& caption, ui::box_buttons buttons) override {
        shown.push_back(caption.toStdString() + ": " + text.toStdString());
        if (buttons != ui::box_buttons::ok) ADD_FAILURE() << "unexpected question " << shown.back();
        return ui::id_ok;
    }
};

void choose(CGBR_Out_fmt_form& f, int id, const char* text) {
    auto* box = qobject_cast<QComboBox*>(f.item(id));
    const int at = box->findText(QString::fromUtf8(text));
    box->setCurrentIndex(at);
    emit box->activated(at);
}

class GerberExportWithTheBuiltLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        const boardcore_bind_result bound = bindings.BindBoardcoreLibrary({});
        ASSERT_EQ(bound.code, boardcore_bound) << bound.missing_required.size() << " required entries missing";
        ASSERT_NE(bindings.outside()._ZA, nullptr) << "gerberread.so did not bind";
        // boardcore keeps the host's colour table and reads it for every new
        // layer: it must outlive the document.
        static const dova::env_color_table env = main_settings::default_env_colors();
        int32_t status = -1;
        work = core()._ssgetWorkO2(canvas_px, canvas_px, &status, &env, 1);
        ASSERT_NE(work, nullptr);

        testing::internal::CaptureStdout();
        ini.Load(root.path() / "env_dova.ini");
        testing::internal::GetCapturedStdout();
        folder_memory_links f;
        f.settings = &ini;
        f.default_folder = root.path().string();
        folders = std::make_unique<folder_memory>(f);
        settings.g_out_txt_togbrfolder = 0;
        for (int n = 1; n <= layer_type_row_count; ++n) types.rows.push_back(builtin_layer_type(n));

        links.core = &core();
        links.work = [this] { return work; };
        links.main = &settings;
        links.settings = &ini;
        links.folders = folders.get();
        links.lookup = [](std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); };
        links.layer_count = [this] { return static_cast<int32_t>(records().size()); };
        links.layer_name = [this](int32_t row) {
            const std::vector<layer_para_ex> all = records();
            return row < static_cast<int32_t>(all.size()) && all[row].name ? std::string(all[row].name) : "";
        };
        AddLayerExportDialog(links);
    }
    void TearDown() override {
        RemoveLayerExportDialog();
        ResetProgress();
        if (work) core()._destroyObj(work);
    }

    const BoardcoreExportTable& core() const { return bindings.boardcore(); }

    // The layer records in order; boardcore hands them out one a call.
    std::vector<layer_para_ex> records() const {
        layer_para_ex p;
        while (core()._getLayerParaEx(work, &p) != 0) {
        }
        std::vector<layer_para_ex> out;
        while (core()._getLayerParaEx(work, &p) != 0) out.push_back(p);
        return out;
    }
    int32_t layer_named(const std::string& ending) const {
        const std::vector<layer_para_ex> all = records();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].name && std::string(all[i].name).ends_with(ending)) return static_cast<int32_t>(i);
        return -1;
    }

    // Every file of the board, through the reading loop the open command runs.
    void read_board() {
        std::vector<import_file> files;
        for (const auto& entry : fs::directory_iterator(dova::test::fixture("gerber/boards/core")))
            if (entry.path().stem() == "core")
                files.push_back({WideToGbk(entry.path().u16string()), entry.path().u16string()});
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
        import_links l;
        l.core = &core();
        l.work = [this] { return work; };
        l.outside = &bindings.outside();
        l.types = &types;
        l.folders = folders.get();
        l.layer_count = [this] { return static_cast<int32_t>(records().size()); };
        l.default_project = root.path() / "default.dova";
        l.lookup = links.lookup;
        testing::internal::CaptureStdout();
        ImportFileList(files, l);
        testing::internal::GetCapturedStdout();
    }

    // gerbv's window over the layer's box at the canvas size, its lower
    // left corner on a whole pixel.
    dova::test::render_window window_for(int32_t layer) const {
        show_only(layer);
        std::array<double, 4> b{};
        core()._getPCBDrawLayRect(work, b.data());
        const double mx = std::max(0.02, (b[2] - b[0]) * margin_share), my = std::max(0.02, (b[3] - b[1]) * margin_share);
        dova::test::render_window win;
        win.dpi = std::max(1.0, std::floor(canvas_px / std::max(b[2] - b[0] + 2 * mx, b[3] - b[1] + 2 * my)));
        win.origin_x = std::floor((b[0] - mx) * win.dpi) / win.dpi;
        win.origin_y = std::floor((b[1] - my) * win.dpi) / win.dpi;
        win.width_px = win.height_px = canvas_px;
        return win;
    }
    void show_only(int32_t layer) const {
        const auto count = static_cast<int32_t>(records().size());
        for (int32_t i = 0; i < count; ++i) core()._setLayerDraw(work, i, i == layer);
    }

    // The program's own drawing of the layer alone, filled, over the window.
    dova::test::ink_mask draw_layer(int32_t layer, const dova::test::render_window& win, const std::string& name) {
        std::vector<layer_para_ex> all = records();
        layer_para_ex r = all.at(static_cast<std::size_t>(layer));
        r.colour = r.colour2 = ink_colour;
        r.extra_param = filled_draw_mode;
        core()._setLayerParaEx(work, &r);
        show_only(layer);
        core()._setCurLayer(work, -1);
        // The process has one draw object, made by its first document: a
        // window shown earlier in this process left its own view size there.
        core()._setViewWH(work, canvas_px, canvas_px);
        // A quarter pixel inward of the corners, so that the drawing's pixel
        // offset comes out whole.
        const auto corner = [&win](double k) { return (k + (k > 0 ? 0.25 : -0.25)) / win.dpi; };
        const double x = corner(std::round(win.origin_x * win.dpi)), y = corner(std::round(win.origin_y * win.dpi));
        const double box[] = {x, y, x + win.width_px / win.dpi, y + win.height_px / win.dpi};
        core()._zoom_areas(work, box);
        core()._setBackColor(work, 0);
        core()._clearImage(work);
        core()._draw(work, 0, nullptr);
        QImage image(canvas_px, canvas_px, QImage::Format_RGB888);
        std::vector<uint8_t> buffer(static_cast<std::size_t>(canvas_px) * canvas_px * 3);
        core()._display(work, buffer.data(), nullptr, 3, canvas_px * 3);
        for (int py = 0; py < canvas_px; ++py)
            for (int px = 0; px < canvas_px; ++px) {
                const uint8_t* p = &buffer[(static_cast<std::size_t>(py) * canvas_px + px) * 3];
                image.setPixel(px, py, qRgb(p[2], p[1], p[0]));
            }
        dova::test::save_picture(image, name);
        return dova::test::mask_of(image, qRgb(0, 0, 0));
    }

    // The export of the layers through the dialog in the format; the folder
    // is made for it.
    void export_layers(const std::vector<int32_t>& layers, const number_format& format, const fs::path& out) {
        fs::create_directory(out);
        player.export_dialog = [&](CForm_expert_sel_lay_path& d) {
            for (int32_t layer : layers) dova::test::tick(d.list(), layer);
            d.set_text(CForm_expert_sel_lay_path::id_folder, QString::fromStdString(out.string()));
            click(d, CForm_expert_sel_lay_path::id_format);
            click(d, 1);
        };
        player.format_dialog = [&format](CGBR_Out_fmt_form& f) {
            click(f, format.unit_id);
            choose(f, CGBR_Out_fmt_form::id_int_digits, format.int_digits);
            choose(f, CGBR_Out_fmt_form::id_dec_digits, format.dec_digits);
            click(f, 1);
        };
        ExportLayersToGerber(0, links);
    }

    LibraryBindings bindings{WideToGbk(dova::platform::program_folder().u16string()), [](std::string_view) {}};
    void* work = nullptr;
    dova::platform::temp_folder root = dova::test::make_test_folder();
    CIni ini;
    std::unique_ptr<folder_memory> folders;
    main_settings settings;
    layer_type_table types;
    export_links links;
    dialog_player player;
    ui::scoped_modal_runner use_player{player};
    recorded_boxes boxes;
    ui::scoped_message_box use_boxes{boxes};
};

TEST_F(GerberExportWithTheBuiltLibraries, ExportedLayersMatchTheirDrawingAndReadBackWhole) {
    read_board();
    const int32_t top = layer_named(".GTL"), mask = layer_named(".GTS");
    ASSERT_GE(top, 0) << "no top copper layer was read";
    ASSERT_GE(mask, 0) << "no top mask layer was read";
    const std::vector<int32_t> chosen{top, mask};
    std::vector<int32_t> counts;
    std::vector<std::string> names;
    for (int32_t layer : chosen) {
        counts.push_back(core()._getLayerObjN(work, layer));
        names.emplace_back(records().at(static_cast<std::size_t>(layer)).name);
        ASSERT_GT(counts.back(), 0) << names.back();
    }

    const number_format formats[] = {{"inch_2_5", CGBR_Out_fmt_form::id_inch, "2", "5"},
                                     {"metric_3_4", CGBR_Out_fmt_form::id_metric, "3", "4"}};
    for (const number_format& format : formats) {
        SCOPED_TRACE(format.name);
        const fs::path out = root.path() / format.name;
        player.popups.clear();
        boxes.shown.clear();
        export_layers(chosen, format, out);
        std::vector<fs::path> files;
        for (const std::string& n : names) files.push_back(out / n);
        ASSERT_TRUE(player.popups.empty()) << player.popups.front();
        ASSERT_EQ(boxes.shown.size(), 1u) << "no success box";

        for (std::size_t i = 0; i < chosen.size(); ++i) {
            SCOPED_TRACE(names[i]);
            ASSERT_TRUE(fs::exists(files[i]));
            const dova::test::render_window win = window_for(chosen[i]);
            const dova::test::ink_mask ours =
                draw_layer(chosen[i], win, std::string("gerber_export_") + format.name + "_" + std::to_string(i));
            const fs::path png = out / (names[i] + ".png");
            std::string error;
            ASSERT_TRUE(dova::test::render_with_gerbv(files[i], win, png, &error)) << error;
            const dova::test::image_difference d =
                dova::test::compare_masks(ours, dova::test::mask_of(QImage(QString::fromStdString(png.string())),
                                                                    qRgb(255, 255, 255)));
            EXPECT_TRUE(d.same_size);
            EXPECT_GT(d.inked, 0);
            std::printf("%s %s: %ld inked, %ld differ (%.3f %%)\n", format.name, names[i].c_str(), d.inked,
                        d.differing, 100 * d.share());
            EXPECT_LE(d.share(), max_differing_share) << d.differing << " of " << d.inked << " inked pixels differ";

            // Read back as a new layer, item for item.
            const int32_t before = static_cast<int32_t>(records().size());
            const std::u16string path = files[i].u16string();
            ASSERT_NE(core()._readGerbData(work, path.c_str(), nullptr, gerber_file_type, nullptr), 0);
            ASSERT_GT(static_cast<int32_t>(records().size()), before);
            EXPECT_EQ(core()._getLayerObjN(work, before), counts[i]);
        }
    }
}

}  // namespace
