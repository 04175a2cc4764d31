#pragma once

#include <vector>

namespace dova::boardcore {

class gbr_item_flash;

// A flash whose label is a display-flag attribute, with its label text as
// the host receives them from the flagged-flash listing.
struct flagged_flash {
    gbr_item_flash* flash;
    const char* label;  // the flash's own label text
};
static_assert(sizeof(flagged_flash) == 16);

// The last listing of flagged flashes (gbr_layer::list_flagged_flashes),
// rebuilt by every listing. Its entries stay valid until the next listing or
// until a listed flash is deleted or relabelled. Used from the thread that
// drives the documents.
extern std::vector<flagged_flash> flagged_flash_list;

}  // namespace dova::boardcore
