/*
 * Binds the entry points of the Gerber and drill reader libraries and runs one of the two readers
 * on a file. The constructor loads both libraries and notes whether every entry was bound; without
 * that, a read gives up with 0. A read first asks the Gerber library what kind of file it has,
 * then registers the host's callbacks with the chosen reader and calls its read entry.
 */
#include "board_readers.h"

#include <string>

namespace dova::test {

board_readers::board_readers() {
    namespace pf = dova::platform;
    const pf::entry_binding g[] = {pf::bind_slot("_AB", gerber_read_), pf::bind_slot("_AC_ex2", gerber_register_),
                                   pf::bind_slot("_ZA", gerber_detect_)};
    const pf::entry_binding d[] = {pf::bind_slot("_AB", drill_read_), pf::bind_slot("_AC", drill_register_)};
    ok_ = pf::load_and_bind(gerber_lib_, "gerberread.so", g) == pf::bind_ok &&
          pf::load_and_bind(drill_lib_, "drillread.so", d) == pf::bind_ok;
}

int32_t board_readers::read(const std::filesystem::path& file, forwarding_host& host, bool& is_drill) const {
    if (!ok_) return 0;
    const std::u16string path = file.u16string();
    // Detection takes these by pointer; its return value alone decides which reader runs.
    char notation = 'A', units = 'E', zeros = 'L';
    int32_t idig = 2, ddig = 4;
    const reader_callbacks c = host.callbacks();
    char folder[] = "/nowhere";
    is_drill = gerber_detect_(path.c_str(), &notation, &units, &zeros, &idig, &ddig) == file_kind_drill;
    if (is_drill) {
        // Registered anew before the read, because the callbacks come from the host of this call.
        drill_register_(c.open_layer, c.begin_aperture, c.aperture_circle, c.aperture_rect, c.aperture_polygon,
                        c.aperture_track, c.end_aperture, c.add_flash, c.add_trace, c.add_region, c.add_arc,
                        c.add_text, nullptr, c.progress, nullptr, nullptr, nullptr, nullptr);
        DrillReadOptions opt;
        return drill_read_(path.c_str(), host.work(), &opt, folder);
    }
    gerber_register_(c.open_layer, c.begin_aperture, c.aperture_circle, c.aperture_rect, c.aperture_polygon,
                     c.aperture_track, c.end_aperture, c.add_flash, c.add_trace, c.add_region, c.add_arc,
                     c.add_text, c.progress, c.add_arc_region, nullptr, c.next_layer);
    GerberReadOptions opt;
    return gerber_read_(path.c_str(), host.work(), &opt, folder);
}

const board_readers& board_plugins() {
    static const board_readers r;
    return r;
}

}  // namespace dova::test
