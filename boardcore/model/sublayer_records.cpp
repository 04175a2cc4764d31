#include <memory>
#include <utility>

#include "document/work/settings.h"
#include "model/gbr_dcode.h"
#include "model/gbr_dcode_table.h"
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

// current_item_tag is 0 after the sub-layer, whichever way the read ends,
// and the cached box is reset once for all the items appended (which is
// also the one notice to kept draw records).
struct read_end {
    gbr_sublayer& sub;
    ~read_end() {
        current_item_tag.store(0);
        sub.bounds = geo_rect_empty;
    }
};

// The aperture of the number in the sub-layer's table, asked of the table
// only when the number changes: items of one aperture come in runs.
class aperture_cache {
public:
    explicit aperture_cache(const gbr_dcode_table* table) : table_(table) {}
    gbr_dcode* find(int32_t number) {
        if (!known_ || number != number_) {
            dcode_ = table_ ? table_->apertures().find(number) : nullptr;
            number_ = number;
            known_ = true;
        }
        return dcode_;
    }

private:
    const gbr_dcode_table* table_;
    int32_t number_ = 0;
    gbr_dcode* dcode_ = nullptr;
    bool known_ = false;
};

}  // namespace

bool gbr_sublayer::write_record(record_writer& out) const {
    if (items.size() > static_cast<size_t>(record_count_cap)) return out.fail();
    out.tag("LAYS");
    out.text(name);
    out.put(count());
    for (const item_ptr& item : items)
        if (out.ok() && !item->write(out)) return out.fail();
    return out.ok();
}

// Items are made and appended here rather than through the adders: the
// same checks and the same item, tag and bounds, without the adders'
// per-item bookkeeping (the aperture asked of the table, the cached box
// reset, the tag passed through current_item_tag).
bool gbr_sublayer::read_record(record_reader& in) {
    const read_end end{*this};
    int32_t n = 0;
    if (!in.tag("LAYS") || !in.text(name) || !in.count(n, item_head_bytes)) return false;
    // The count is bounded by the bytes that remain (a head each).
    items.reserve(items.size() + static_cast<size_t>(n));
    aperture_cache apertures(dcode_table);
    const bool trace_labels = read_trace_labels.load();
    const bool trace_groups = read_trace_groups.load();
    const bool text_style = read_text_style.load();
    const bool placement_value = app_mode.load() == app_mode_placement_export;
    // The group counter is raised past every group number read.
    for (int32_t i = 0; i < n; ++i) {
        int32_t number = 0, tag = 0;
        uint8_t polarity = 0;
        char kind[4];
        if (!in.get(number) || !in.get(tag) || !in.get(polarity) || !in.bytes(kind, 4)) return false;
        if (kind[0] == 'l') {
            std::string label;
            int32_t group = 0;
            if (trace_labels && !in.text(label)) return false;
            if (trace_groups) {
                if (!in.get(group)) return false;
                note_trace_group_read(group);
            }
            auto trace = std::make_shared<gbr_item_trace>(polarity, nullptr, number);
            if (!in.shape(trace->shape)) return false;
            if (gbr_dcode* d = apertures.find(number)) {
                trace->dcode = d;
                trace->dcode_number = d->number();
            }
            if (!label.empty()) trace->set_name(std::move(label));
            trace->group = group;
            trace->tag = tag;
            trace->update_bounds();
            items.push_back(std::move(trace));
        } else if (kind[0] == 'f') {
            double x = 0, y = 0, angle = 0;
            int32_t contour = 0;
            std::string label, label2;
            int32_t ints[3]{};
            int32_t value = 0;
            if (!in.get(x) || !in.get(y) || !in.get(angle) || !in.get(contour) || !in.text(label) ||
                !in.text(label2) || !in.get(ints[0]) || !in.get(ints[1]) || !in.get(ints[2]))
                return false;
            if (placement_value && !in.get(value)) return false;
            if (!all_finite({x, y, angle})) return in.fail();
            auto flash =
                std::make_shared<gbr_item_flash>(polarity, apertures.find(number), number, geo_point{x, y}, angle, contour);
            flash->tag = tag;
            // The box is the flash's before its labels, as the adder gives it.
            flash->update_bounds();
            if (!label.empty()) flash->set_label(std::move(label));
            if (!label2.empty()) flash->set_label2(std::move(label2));
            flash->xy_flags = ints[0];
            flash->group_value = ints[1];
            flash->group_value2 = ints[2];
            flash->xy_value = value;
            items.push_back(std::move(flash));
        } else if (kind[0] == 't') {
            // text_record is packed: its fields are read into locals first.
            double v[6]{};  // height, character width, gap, fourth size, x, y
            double angle = 0;
            int32_t extra = 0, style = 1;
            std::string characters;
            for (double& d : v)
                if (!in.get(d)) return false;
            if (!in.get(extra) || !in.get(angle)) return false;
            if (text_style && !in.get(style)) return false;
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
            auto text = std::make_shared<gbr_item_text>(r, std::move(characters));
            text->tag = tag;
            text->update_bounds();
            items.push_back(std::move(text));
        }
        // Any other kind tag: the item is its head alone.
    }
    return true;
}

}  // namespace dova::boardcore
