#include <memory>
#include <utility>

#include "document/settings.h"
#include "model/gbr_dcode.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_text.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"
#include "model/read_switches.h"
#include "model/sublayer_input_p.h"

namespace dova::boardcore {

namespace {

// Bytes every item record holds at least: its head.
constexpr int64_t item_head_bytes = 13;

// current_item_tag is the tag of the item being read while the record is
// read, and 0 after the sub-layer, whichever way it ends.
struct item_tag_reset {
    ~item_tag_reset() { current_item_tag.store(0); }
};

}  // namespace

bool gbr_sublayer::write_record(record_writer& out) const {
    if (items.size() > static_cast<size_t>(record_count_cap)) return out.fail();
    out.tag("LAYS");
    out.text(name);
    out.put(count());
    for (const item_ptr& item : items)
        if (out.ok() && !item->write(out.stream())) return out.fail();
    return out.ok();
}

bool gbr_sublayer::read_record(record_reader& in) {
    const item_tag_reset reset;
    int32_t n = 0;
    if (!in.tag("LAYS") || !in.text(name) || !in.count(n, item_head_bytes)) return false;
    for (int32_t i = 0; i < n; ++i) {
        current_item_tag.store(0);
        int32_t number = 0, tag = 0;
        uint8_t polarity = 0;
        char kind[4];
        if (!in.get(number) || !in.get(tag) || !in.get(polarity) || !in.bytes(kind, 4)) return false;
        current_item_tag.store(tag);
        const int32_t before = count();
        if (kind[0] == 'l') {
            std::string label;
            int32_t group = 0;
            if (read_trace_labels.load() && !in.text(label)) return false;
            if (read_trace_groups.load()) {
                if (!in.get(group)) return false;
                if (group > next_trace_group.load()) next_trace_group.store(group);
            }
            auto trace = std::make_shared<gbr_item_trace>(polarity, nullptr, number);
            if (!in.shape(trace->shape)) return false;
            if (gbr_dcode* d = aperture(number)) {
                trace->dcode = d;
                trace->dcode_number = d->number();
            }
            if (!label.empty()) trace->set_name(std::move(label));
            trace->group = group;
            append(std::move(trace));
        } else if (kind[0] == 'f') {
            double x = 0, y = 0, angle = 0;
            int32_t contour = 0;
            std::string label, label2;
            int32_t ints[3]{};
            int32_t value = 0;
            if (!in.get(x) || !in.get(y) || !in.get(angle) || !in.get(contour) || !in.text(label) ||
                !in.text(label2) || !in.get(ints[0]) || !in.get(ints[1]) || !in.get(ints[2]))
                return false;
            if (app_mode.load() == app_mode_placement_export && !in.get(value)) return false;
            if (add_flash_ex(number, polarity, x, y, angle, contour) == before) return in.fail();
            auto& flash = static_cast<gbr_item_flash&>(*last_item());
            if (!label.empty()) flash.set_label(std::move(label));
            if (!label2.empty()) flash.set_label2(std::move(label2));
            flash.xy_flags = ints[0];
            flash.group_value = ints[1];
            flash.group_value2 = ints[2];
            flash.xy_value = value;
        } else if (kind[0] == 't') {
            // text_record is packed: its fields are read into locals first.
            double v[6]{};  // height, character width, gap, fourth size, x, y
            double angle = 0;
            int32_t extra = 0, style = 1;
            std::string characters;
            for (double& d : v)
                if (!in.get(d)) return false;
            if (!in.get(extra) || !in.get(angle)) return false;
            if (read_text_style.load() && !in.get(style)) return false;
            if (!in.text(characters)) return false;
            if (!all_finite({v[0], v[1], v[2], v[3], v[4], v[5], angle})) return in.fail();
            text_record r;
            r.height = v[0];
            r.char_width = v[1];
            r.gap = v[2];
            r.size4 = v[3];
            r.x = v[4];
            r.y = v[5];
            r.extra = extra;
            r.angle = angle;
            r.style = style;
            r.text = "";
            // Made here rather than by add_text, so a text holding a NUL byte stays whole.
            append(std::make_shared<gbr_item_text>(r, std::move(characters)));
        }
        // Any other kind tag: the item is its head alone.
    }
    return true;
}

}  // namespace dova::boardcore
