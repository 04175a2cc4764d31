/*
 * Answers colour picks, clicks and key releases according to the current mode, without touching a
 * window. Clicks and key releases return a code that tells the caller what to do next, and new
 * pads or the point to show come back through reference parameters. The picture comes from the
 * loader given at construction, and its path stays remembered so the file can be read again.
 */
#include "dialogs/annotation/pads_from_image_state.h"

namespace {

constexpr std::uint32_t vk_page_up = 0x21;
constexpr std::uint32_t vk_page_down = 0x22;
constexpr std::uint32_t vk_space = 0x20;

}  // namespace

std::string pads_from_image_state::LoadPicture(const std::string& path) {
    // The path is kept even when the load fails, so a later ReloadPicture tries the same file.
    path_ = path;
    picture.ClearColorClasses();
    return ReloadPicture();
}

std::string pads_from_image_state::ReloadPicture() {
    if (path_.empty()) return {};
    picture.image.reset();
    std::string error;
    picture.image = loader_ ? loader_(path_, error) : std::nullopt;
    // An empty string stands for success, so a missing loader or one that fails silently still
    // needs a message.
    if (!picture.image && error.empty()) error = "memory error";
    return picture.image ? std::string() : error;
}

bool pads_from_image_state::PickAt(geo_point p, bool white) {
    // The flag holds for this pick only and goes back to false afterwards, so the next pick fills
    // the other class unless it asks for white.
    picture.class_b_active = white;
    const bool repainted = picture.PickColorsAtPoint(p);
    picture.class_b_active = false;
    return repainted;
}

bool pads_from_image_state::PickIn(const double* box, bool white) {
    if (!box) return false;
    picture.class_b_active = white;
    const bool repainted = picture.PickColorsInRect({box[0], box[1], box[2], box[3]});
    picture.class_b_active = false;
    return repainted;
}

dova::tools::image_markers pads_from_image_state::Markers() const {
    dova::tools::image_markers markers;
    markers.points = points.perimeter;
    markers.selected = current_point;
    return markers;
}

pads_from_image_state::click_result pads_from_image_state::LeftButtonUp(geo_point p, std::vector<image_pad>& row) {
    switch (mode) {
    case 1:
        return CornerClick(points, p) ? click_result::corners_done : click_result::redraw;
    case 4:
        CheckModeClick(points, current_point, p);
        return click_result::redraw;
    case 11:
    case 12:
    case 13:
        row = ImagePadRow(pad, p);
        return click_result::pad_row;
    default:
        return click_result::nothing;
    }
}

pads_from_image_state::key_result pads_from_image_state::KeyUp(std::uint32_t key, bool ctrl, geo_point at, geo_point& show,
                                                               std::vector<image_pad>& row) {
    // With Ctrl held every key counts as used, so Ctrl+B or Ctrl+N does not page through the
    // points in mode 4.
    if (ctrl) {
        if (key == 'R' || key == 'r') rotate_step_index = NextStepIndex(rotate_step_index, rotate_steps.size());
        if (key == 'S' || key == 's') move_step_index = NextStepIndex(move_step_index, move_steps.size());
        return key_result::used;
    }
    if (mode == 4) {
        const bool previous = key == vk_page_up || key == 'B' || key == 'b';
        const bool next = key == vk_page_down || key == 'N' || key == 'n';
        if (!previous && !next) return key_result::unused;
        show = CheckModeStep(points, current_point, next);
        return key_result::show_point;
    }
    if (mode >= 11 && mode <= 13) {
        if (key != vk_space) return key_result::unused;
        row = ImagePadRow(pad, at);
        return key_result::pad_row;
    }
    return key_result::unused;
}
