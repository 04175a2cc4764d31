// QR codes drawn on the board, read back: each layer's selection is drawn
// filled into a small 8-bit canvas at the finest scale that keeps it under
// a pixel budget, inverted into the decoder's convention and handed to the
// host's decoder. boardcore knows nothing of QR symbols itself.
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"

namespace dova::boardcore {

namespace {

// Scales tried in order [px/in], finest first.
constexpr std::array<double, 12> qr_scales{2000, 1200, 900, 600, 400, 300, 200, 100, 80, 50, 20, 10};
// A picture has fewer pixels than this (exactly this many at the last scale).
constexpr double qr_pixel_budget = 250000;
// The selection's box grows by this share of its smaller side on every side.
constexpr double qr_margin_share = 0.1;
constexpr uint32_t background_black = 0;
constexpr uint32_t ink_colour = 255;
// The decoder's pixels: white where nothing is drawn, black on ink.
constexpr uint8_t decoder_white = 1;
constexpr uint8_t decoder_black = 0;

struct qr_picture {
    geo_rect box;  // widened selection box [in]
    int32_t width = 0;
    int32_t height = 0;
};

enum class qr_fit { fits, skip, too_large };

// The picture of a selection box: the first scale under the budget.
qr_fit fit_picture(const geo_rect& b, qr_picture& out) {
    const double w = b.x2 - b.x1, h = b.y2 - b.y1;
    // A box without width or height (or none at all) gives no picture.
    if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h)) return qr_fit::skip;
    const double m = qr_margin_share * std::min(w, h);
    out.box = {b.x1 - m, b.y1 - m, b.x2 + m, b.y2 + m};
    const double ww = w + 2 * m, hh = h + 2 * m;
    for (size_t i = 0; i < qr_scales.size(); ++i) {
        const double pw = std::floor(qr_scales[i] * ww), ph = std::floor(qr_scales[i] * hh);
        const bool last = i + 1 == qr_scales.size();
        if (pw * ph < qr_pixel_budget || (last && pw * ph <= qr_pixel_budget)) {
            if (pw < 1 || ph < 1) return qr_fit::skip;
            out.width = static_cast<int32_t>(pw);
            out.height = static_cast<int32_t>(ph);
            return qr_fit::fits;
        }
    }
    return qr_fit::too_large;
}

geo_rect items_box(const std::vector<gbr_item*>& items) {
    geo_rect b = geo_rect_empty;
    for (const gbr_item* it : items) unite_box(b, it->bounds);
    return b;
}

bool can_draw_pictures(const boardpaint_table& t) {
    return t.getDrawObj && t.DestroyDrawObj && t.setBkColor && t.clearImage && t.setLogicRecReal &&
           t.setDrawMode && t.getWinBmp;
}

// The document's draw-mode setting, filled while the selection is drawn.
class filled_drawing {
public:
    filled_drawing() : saved_(current_draw_mode.load()) { current_draw_mode = DRAW_FILLED; }
    ~filled_drawing() { current_draw_mode = saved_; }
    filled_drawing(const filled_drawing&) = delete;
    filled_drawing& operator=(const filled_drawing&) = delete;

private:
    int32_t saved_;
};

struct draw_object_deleter {
    boardpaint_api::DestroyDrawObj_fn destroy;
    void operator()(dova::paint::draw_object* o) const { destroy(o); }
};
using owned_draw_object = std::unique_ptr<dova::paint::draw_object, draw_object_deleter>;

// The items drawn filled into a picture canvas of exactly the picture's
// size; null when boardpaint could not make it.
owned_draw_object draw_selection(const boardpaint_table& t, const qr_picture& p,
                                 const std::vector<gbr_item*>& items) {
    owned_draw_object o(t.getDrawObj(p.width, p.height), draw_object_deleter{t.DestroyDrawObj});
    if (!o) return o;
    const raster_canvas* c = t.getWinBmp(o.get());
    // The raster library raises tiny sizes: a canvas of another size is not
    // the picture the row length is computed for.
    if (!c || c->width != p.width || c->height != p.height) return nullptr;
    t.setBkColor(o.get(), background_black);
    t.clearImage(o.get());
    t.setLogicRecReal(o.get(), p.box.x1, p.box.y1, p.box.x2 - p.box.x1, p.box.y2 - p.box.y1);
    t.setDrawMode(o.get(), DRAW_FILLED);
    const filled_drawing filled;
    for (gbr_item* it : items) it->draw(o.get(), ink_colour, ink_colour);
    return o;
}

}  // namespace

const char* pcb_work::read_qr_codes(int32_t& count, qr_decode_fn decoder, int32_t& layer_index) {
    count = 0;
    layer_index = -1;
    if (!decoder) return nullptr;
    bind_boardpaint();
    const boardpaint_table& t = boardpaint_entries();
    if (!can_draw_pictures(t)) return nullptr;
    std::vector<gbr_item*> items;
    for (int32_t index = 0; index < layer_count(); ++index) {
        items.clear();
        layer(index)->collect_selected_items(items);
        if (items.empty()) continue;
        qr_picture picture;
        const qr_fit fit = fit_picture(items_box(items), picture);
        if (fit == qr_fit::too_large) return nullptr;
        if (fit == qr_fit::skip) continue;
        const owned_draw_object o = draw_selection(t, picture, items);
        const raster_canvas* c = o ? t.getWinBmp(o.get()) : nullptr;
        if (!c || !c->bits) continue;
        const int32_t stride = (picture.width + 3) / 4 * 4;
        uint8_t* const bits = c->bits;
        const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(picture.height);
        for (size_t k = 0; k < bytes; ++k) bits[k] = bits[k] == 0 ? decoder_white : decoder_black;
        const uint8_t* last_row = bits + static_cast<size_t>(stride) * static_cast<size_t>(picture.height - 1);
        int32_t found = 0;
        const char* text = nullptr;
        try {
            text = decoder(&found, last_row, stride, picture.height);
        } catch (...) {
            std::printf("QR:ERROR\r\n");
            continue;
        }
        if (found != 0 && text) {
            std::printf("QR:%d::%s\r\n", found, text);
            count = found;
            layer_index = index;
        } else {
            std::printf("unfind QR\r\n");
        }
        if (found >= 1 && text) return text;
    }
    return nullptr;
}

}  // namespace dova::boardcore
