// The merged DXF read back by our own DXF import (the read driver's CAD
// type) and drawn by boardpaint, laid over the board it came from. DXF has
// no polarity: the export puts every layer's clear items on a layer of
// their own, named after it with "_N", so the reading composes each such
// layer as background over the layer it belongs to, as the board does.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

#include "board_pictures.h"
#include "document/exports/read_exports.h"
#include "fixture_board.h"
#include "fs/fs.h"
#include "output/writers/dxf_writer.h"
#include "test_support.h"

using namespace dova::boardcore;
using namespace dova::test;
namespace fs = std::filesystem;

namespace {

constexpr int32_t cad_read_type = 6;

// The last layer of the name: the read's own layers come after the
// document's two pad layers, which a DXF layer "PADS" does not reuse.
int32_t layer_named(pcb_work& w, const std::string& name) {
    for (int32_t i = w.layer_count() - 1; i >= 0; --i)
        if (w.layer(i)->name == name) return i;
    return -1;
}

// The layer alone as boardpaint draws it; no ink when the read made no
// such layer (the export declares layers that stay empty).
ink_mask layer_ink(pcb_work& w, const std::string& name, const render_window& win) {
    const int32_t index = layer_named(w, name);
    if (index < 0) return {win.width_px, win.height_px, std::vector<bool>(static_cast<size_t>(win.width_px) * win.height_px)};
    show_only(w, {index});
    return mask_of(board_picture(w, win), qRgb(0, 0, 0));
}

QImage picture_of(const ink_mask& m) {
    QImage image(m.width, m.height, QImage::Format_RGB32);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) image.setPixel(x, y, m.at(x, y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

}  // namespace

TEST(DxfOutput, MergedFileReadBackDrawsLikeTheBoard) {
    fixture_board board;
    pcb_work& w = *board;
    ASSERT_NE(w.draw_obj, nullptr) << "boardpaint not bound";
    add_square_pen_bend(*w.layer(board.copper));
    const render_window win = window_over(w.compute_extents(), canvas_px);
    const QImage ours = board_picture(w, win);

    // In millimetres, the unit a DXF without unit records is read in.
    const dova::platform::temp_folder folder;
    const fs::path file = folder.path() / "board.dxf";
    ASSERT_EQ(w.write_dxf(25.4, file.c_str()), 1);
    std::vector<gbr_layer*> draw;
    w.list_layers_for_draw(draw);
    std::vector<std::string> exported;
    for (const gbr_layer* l : draw) exported.push_back(l->name);
    const std::vector<std::string> names = dxf_layer_names(exported, true);

    pcb_work back(canvas_px, canvas_px);
    int32_t option = 0;
    const std::string path = dova::platform::gbk_from_path(file);
    ASSERT_EQ(_readGerbData(&back, path.c_str(), nullptr, cad_read_type, &option), 1);
    // The import stays loaded for a read at another scale until this.
    EXPECT_EQ(_dxf_read_end(), 1);
    ASSERT_GE(layer_named(back, "top"), 0);

    // The read makes no layer but the exported ones and "0", where the
    // round blocks' circles are drawn (a DXF block's layer-0 entities stand
    // for the inserting layer; the import keeps them on "0").
    for (int32_t i = 2; i < back.layer_count(); ++i) {
        const std::string& name = back.layer(i)->name;
        EXPECT_TRUE(name == "0" || std::find(names.begin(), names.end(), name) != names.end()) << name;
    }
    // Layer "0", then each exported layer's dark items and its clear ones
    // as background.
    ink_mask read = layer_ink(back, "0", win);
    for (size_t k = 0; k + 1 < names.size(); k += 2) {
        const ink_mask dark = layer_ink(back, names[k], win), clear = layer_ink(back, names[k + 1], win);
        for (size_t i = 0; i < read.ink.size(); ++i) read.ink[i] = (read.ink[i] || dark.ink[i]) && !clear.ink[i];
    }
    save_screenshot(picture_of(read), "dxf_read_back.png");

    expect_ink_like_board(ours, read, win);
    const QPoint flash = pixel_of(win, {-0.5, 0.5}), second = pixel_of(win, fixture_places::square_pen_second);
    EXPECT_TRUE(read.at(flash.x(), flash.y())) << "a round flash is not filled";
    EXPECT_TRUE(read.at(second.x(), second.y())) << "the second segment of the square pen's track is lost";
}
