#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <string>

#include "geometry/shape_list.h"

using namespace dova::boardcore;

// Run open-ended with: scripts/fuzz.sh shape_records 300 (seeds in corpus/shape_records/).
// Hostile shape-list records, as found in project, library and clipboard
// files: read from a seekable and from an unseekable stream (the two must
// agree), then written back, read again, and put through the shape operations.

namespace {

struct pipe_buf : std::streambuf {
    explicit pipe_buf(std::string& d) { setg(d.data(), d.data(), d.data() + d.size()); }
};

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);

    Tbase_shapeEx list;
    std::istringstream in(bytes);
    const bool ok = list.read(in);

    Tbase_shapeEx piped;
    pipe_buf buf(bytes);
    std::istream pipe_in(&buf);
    check(piped.read(pipe_in) == ok);
    check(piped.size() == list.size());
    if (!ok) {
        check(list.size() == 0 && list.tags().empty());
        return 0;
    }

    std::ostringstream out;
    check(list.write(out));
    Tbase_shapeEx again;
    std::istringstream back(out.str());
    check(again.read(back));
    check(again.size() == list.size());
    for (int32_t i = 0; i < list.size(); ++i) check(again.at(i).type() == list.at(i).type());

    std::ostringstream flat;
    list.write_flat(flat);
    const geo_rect probe{-1, -1, 1, 1};
    for (int32_t i = 0; i < list.size(); ++i) {
        const shape_value& s = list.at(i);
        (void)s.get_bounds();
        (void)s.get_geometry_bounds();
        (void)s.get_rotated_bounds(30);
        (void)s.contains_point({0.5, 0.5});
        (void)s.contains_point_rotated({0.5, 0.5}, 45);
        (void)s.touches_rect(probe);
        (void)s.touches_rect_rotated(probe, 45);
        (void)s.get_sort_key();
        geo_point offset;
        (void)s.is_moved_copy_of(again.at(i), offset);
        shape_value copy;
        s.copy_rotated_to(15, copy);
    }
    for (int32_t i = 0; i < again.size(); ++i) {
        again.at(i).scale_xy(2, 0.5);
        again.at(i).move_by({1, -1});
        again.at(i).mirror_y();
    }
    again.rotate(33);
    again.mirror_x();
    again.join_paths(0.01);
    again.remove_empty();
    return 0;
}
