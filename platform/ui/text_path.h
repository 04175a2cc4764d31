#pragma once

#include "common/gdi/text_path.h"

// Text paths drawn with the installed faces through Qt: a line at 80 points
// on a fixed 96 dpi (107 pixels), unhinted, so a path does not depend on the
// screen. Faces are mapped as the device context maps them ("MS Sans Serif"
// draws as DejaVu Sans).
namespace gdi {

inline constexpr int text_path_pixel_size = 107;  // 80 pt at 96 dpi, rounded as the device context rounds

class qt_text_path_maker final : public M_USR_GDI_LIB::text_path_maker {
public:
    bool Build(M_USR_GDI_LIB::TextPath& path, std::u16string_view text, std::u16string_view face) const override;
    std::vector<std::u16string> FaceNames() const override;
};

}  // namespace gdi
