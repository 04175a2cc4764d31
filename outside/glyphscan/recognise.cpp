// The best template for a picture, and for a picture file.
#include "recognise.h"

#include <string>

#include "fs/fs.h"

namespace glyphscan {

// A picture with too little ink returns the defaults: no character, no nearest one and likeness 0.
recognition recognise(const ink_picture& picture) {
    recognition r;
    const std::optional<glyph_grid> grid = grid_of(picture);
    if (!grid) return r;
    // Likeness can be negative, so the search starts far below any score. On a tie the earlier
    // template stays.
    double best = -1e300;
    for (int i = 0; i < glyph_template_count; ++i) {
        const double l = likeness(*grid, glyph_templates[i].grid);
        if (l > best) {
            best = l;
            r.nearest = glyph_templates[i].ch;
        }
    }
    r.likeness = best;
    if (best >= least_likeness) r.ch = r.nearest;
    return r;
}

// An unreadable or oversized file, a refused picture and an unsure match all give 0, so the caller
// cannot tell them apart.
char recognise_file(const std::filesystem::path& path) {
    std::string bytes;
    if (dova::platform::read_file_bounded(path, max_picture_file_bytes, bytes) != dova::platform::bounded_read::ok)
        return 0;
    const std::optional<ink_picture> picture = read_bmp8(bytes);
    return picture ? recognise(*picture).ch : 0;
}

}  // namespace glyphscan
