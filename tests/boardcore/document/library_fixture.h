#pragma once

// Boards for the named-object and part-template commands: the two pad
// layers and a file layer, rectangles as polygon traces, and the two
// exports called as the host calls them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/geo_types.h"
#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "model/gbr_item.h"
#include "model/gbr_layer.h"
#include "model/gbr_sublayer.h"
#include "net_board.h"
#include "recording_boardpaint.h"

extern "C" int64_t _select_Named(void*, int32_t, int32_t, int32_t, int32_t, double*, void**) noexcept;
extern "C" int64_t _select_Named_Part(void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*,
                                      const char*, void*, void*, void*) noexcept;

namespace dova::test {

// A rectangle of w by h centred on c, as a polygon trace.
inline void rect(boardcore::gbr_layer& l, ::geo_point c, double w, double h,
                 uint8_t polarity = boardcore::polarity_dark) {
    // The corners run counter-clockwise from the lower left: centre (0.5, 0.25) with w 0.2 and h
    // 0.1 gives (0.4, 0.2) to (0.6, 0.3).
    const ::geo_point p[] = {{c.x - w / 2, c.y - h / 2},
                             {c.x + w / 2, c.y - h / 2},
                             {c.x + w / 2, c.y + h / 2},
                             {c.x - w / 2, c.y + h / 2}};
    l.first_sublayer().add_polygon(polarity, p, 4);
}

// Taken from the stored bounds, so it is only as current as they are; a rectangle turned by a
// quarter keeps the same centre.
inline ::geo_point centre_of(const boardcore::gbr_item& item) {
    return {(item.bounds.x1 + item.bounds.x2) / 2, (item.bounds.y1 + item.bounds.y2) / 2};
}

// The pointers are borrowed from the layer; call this again after an undo or a command instead of
// keeping an old list.
inline std::vector<boardcore::gbr_item*> items_of(const boardcore::gbr_layer& l) {
    std::vector<boardcore::gbr_item*> out;
    l.collect_items(out);
    return out;
}

inline void deselect(boardcore::gbr_layer& l) {
    for (const auto& sub : l.sublayers) sub->selected.clear();
}

inline std::optional<std::string> file_bytes(const std::filesystem::path& p) { return platform::read_file(p); }

inline void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    // A failed ASSERT returns from this helper only, so the calling test carries on.
    ASSERT_TRUE(platform::save_file_atomically(p, bytes));
}

struct library_board : net_board {
    // Members initialise in declaration order after net_board has made the document, which fixes
    // the indices: PADS 0, ReadyPads 1, top 2.
    boardcore::gbr_layer& pads = layer(boardcore::layer_kind_pads, "PADS");
    boardcore::gbr_layer& ready = layer(boardcore::layer_kind_ready_pads, "ReadyPads");
    boardcore::gbr_layer& top = layer(boardcore::layer_kind_plain, "top");

    // The meaning of p7 depends on the command: a name, the address of an angle, pixels, or the
    // address of a pointer to be filled. The casts let one parameter carry them.
    int64_t named(int32_t command, int32_t a = 0, int32_t b = 0, int32_t c = 0, double* p6 = nullptr,
                  const void* p7 = nullptr) {
        return _select_Named(w.get(), command, a, b, c, p6, const_cast<void**>(static_cast<const void* const*>(p7)));
    }
    // The defaulted arguments are ordered for the caller, not as in the export: e goes ahead of a4
    // to a7, and the tenth argument is passed as null.
    int64_t part(int32_t code, int32_t e = 0, const void* p8 = nullptr, const char* p9 = nullptr,
                 void* p11 = nullptr, void* p12 = nullptr, int32_t a4 = 0, int32_t a5 = 0, int32_t a6 = 0,
                 int32_t a7 = 0) {
        return _select_Named_Part(w.get(), code, e, a4, a5, a6, a7, const_cast<void*>(p8), p9, nullptr, p11, p12);
    }
};

// The recording stand-in of boardpaint with picture objects: each made
// object remembers its size; makes, destroys and copies are counted.
struct picture_paint : recording_boardpaint {
    struct object {
        int32_t width, height;
    };
    // Static because the table entries are plain function pointers: a lambda converts to one only
    // without captures, so it cannot reach an instance.
    static inline int made = 0;
    static inline int destroyed = 0;
    static inline std::vector<std::pair<int32_t, int32_t>> copies;  // (step, stride)
    static inline std::vector<::geo_point> views;                   // setLogicRec's x, y per call
    picture_paint() {
        made = destroyed = 0;
        copies.clear();
        views.clear();
        // Starts from the table as it stands after the base constructor, so entries not replaced
        // below keep working as before.
        boardcore::boardpaint_table t = boardcore::boardpaint_entries();
        t.getDrawObj = [](int32_t w, int32_t h) noexcept {
            ++made;
            return reinterpret_cast<boardpaint_api::draw_handle>(new object{w, h});
        };
        t.DestroyDrawObj = [](boardpaint_api::draw_handle o) noexcept {
            ++destroyed;
            delete reinterpret_cast<object*>(o);
        };
        t.getimgwidth = [](boardpaint_api::draw_handle o) noexcept { return reinterpret_cast<object*>(o)->width; };
        t.getimgheight = [](boardpaint_api::draw_handle o) noexcept { return reinterpret_cast<object*>(o)->height; };
        t.clearImage = [](boardpaint_api::draw_handle) noexcept {};
        t.setLogicRec = [](boardpaint_api::draw_handle, double x, double y, double, double) noexcept {
            views.push_back({x, y});
            return int32_t{1};
        };
        // The handle under another type, usable as a non-null token; no canvas lies behind it.
        t.getWinBmp = [](boardpaint_api::draw_handle o) noexcept { return reinterpret_cast<raster_canvas*>(o); };
        t.wdisplayImage2 = [](boardpaint_api::draw_handle, uint8_t*, int32_t, int32_t step, int32_t stride) noexcept {
            copies.emplace_back(step, stride);
            return int32_t{1};
        };
        boardcore::install_boardpaint_entries(t);
    }
    // The colour set before each drawObjLine, in order.
    std::vector<int64_t> line_colours() {
        std::vector<int64_t> out;
        // A line drawn before the first setC shows up as -1, and two lines after one setC list
        // that colour twice.
        int64_t colour = -1;
        for (const recorded_call& c : calls()) {
            if (c.entry == "setC") colour = c.value;
            if (c.entry == "drawObjLine") out.push_back(colour);
        }
        return out;
    }
};

}  // namespace dova::test
