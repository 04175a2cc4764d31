#pragma once

#include <string>
#include <vector>

#include "document/bindings/boardpaint_binding.h"

namespace dova::test {

// A stand-in of boardpaint's table that records every drawing call with its
// arguments, in order. Installed for the life of the object; the earlier
// table comes back afterwards.
struct recorded_call {
    std::string entry;
    int32_t shape_type = 0;
    const shape_entry* shape = nullptr;
    geo_point position{};
    double angle = 0.0;
    int64_t value = 0;  // mode or colour
    // Texts: the record as received and its characters (text_01_angleFirst:
    // its height and size in the record's height and char_width).
    text_record text_rec{};
    std::string text{};
    // Polylines and polygons: their points, copied while the shape still exists.
    std::vector<geo_point> points{};
    // Batched draws (drawObjINTS): the record count; value holds the mode.
    uint32_t count = 0;
    // and each record as a drawObjFlash call would show it (value: the
    // record's positioned flag).
    std::vector<recorded_call> records{};
};

class recording_boardpaint {
public:
    recording_boardpaint();
    ~recording_boardpaint();
    recording_boardpaint(const recording_boardpaint&) = delete;
    recording_boardpaint& operator=(const recording_boardpaint&) = delete;

    std::vector<recorded_call>& calls();
    void set_mode(int32_t mode);
    int32_t mode() const;
    // The recorded flashes (with or without angle).
    std::vector<recorded_call> flashes() const;
    // A handle to pass as the draw object; never dereferenced.
    static boardpaint_api::draw_handle handle();

private:
    dova::boardcore::boardpaint_table earlier_;
};

}  // namespace dova::test
