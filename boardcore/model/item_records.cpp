#include <limits>
#include <ostream>
#include <string>

#include "document/work/settings.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_text.h"
#include "model/gbr_item_trace.h"
#include "model/record_stream.h"

namespace dova::boardcore {

// The item records of the project file: a 13-byte head (aperture number,
// tag, polarity, four-byte kind tag) and the body of the class. Writers
// always write every optional field (the style of texts too); the reader
// is the sub-layer's (model/sublayer_records.cpp).

namespace {

void put_head(record_writer& w, const gbr_item& item, const char* kind_tag) {
    w.put(item.dcode_number);
    w.put(item.tag);
    w.put(item.polarity);
    w.tag(kind_tag);
}

}  // namespace

bool gbr_item::write(std::ostream& out) const {
    std::string bytes;
    record_writer w(bytes);
    if (!write(w)) return false;
    w.finish();
    return static_cast<bool>(out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
}

bool gbr_item_trace::write(record_writer& w) const {
    put_head(w, *this, "line");
    w.text(name());
    w.put(group);
    w.shape(shape);
    return w.ok();
}

bool gbr_item_flash::write(record_writer& w) const {
    put_head(w, *this, "flas");
    w.put(pos.x);
    w.put(pos.y);
    w.put(angle);
    w.put(contour_aperture);
    w.text(label());
    w.text(label2());
    w.put(xy_flags);
    w.put(group_value);
    w.put(group_value2);
    // The placement export keeps the record's value; the field exists only
    // in files of that mode, which its readers alone expect.
    if (app_mode.load() == app_mode_placement_export) w.put(xy_value);
    return w.ok();
}

bool gbr_item_text::write(record_writer& w) const {
    // A text too long for its count is refused before anything is written.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return w.fail();
    put_head(w, *this, "text");
    for (double v : {height, char_width, spacing, spacing2, pos.x, pos.y}) w.put(v);
    w.put(int_value);
    w.put(angle);
    w.put(style);
    w.text(text);
    return w.ok();
}

}  // namespace dova::boardcore
