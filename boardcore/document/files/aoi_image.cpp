// The optical-inspection image file; boardcore only writes it.
#include "document/files/aoi_image.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "model/record_stream.h"

namespace dova::boardcore {

// Builds the image in memory and assigns out only at the end, so a failed write leaves the
// caller's string as it was.
bool write_aoi_image(pcb_work& w, std::string& out) {
    std::ostringstream bytes(std::ios::binary);
    record_writer rec(bytes);
    // The subtraction leaves out the literal's closing zero, so 12 bytes are written.
    rec.bytes(aoi_image_tag, sizeof(aoi_image_tag) - 1);
    const geo_rect extents = w.get_extents();
    for (double v : {extents.x1, extents.y1, extents.x2, extents.y2}) rec.put(v);
    rec.put(w.layer_count());
    for (const layer_ptr& l : w.layers) {
        std::array<char, aoi_name_bytes> name{};
        std::copy_n(l->name.data(), std::min(l->name.size(), name.size()), name.data());
        rec.bytes(name.data(), name.size());
        Tbase_shapeEx outline;
        l->get_outline(outline);
        // The outline writes to the stream past the writer, so its failure has to be reported to
        // rec by hand for the final check to see it.
        if (rec.ok() && !outline.write_flat(bytes)) rec.fail();
    }
    if (!rec.ok()) return false;
    out = std::move(bytes).str();
    return true;
}

bool pcb_work::save_aoi_image(const char* path) {
    if (layers.empty() || !path) return false;
    std::string bytes;
    // The file is touched only after the whole image has been built.
    return write_aoi_image(*this, bytes) && platform::save_file_atomically(platform::path_from_gbk(path), bytes);
}

}  // namespace dova::boardcore
