#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace dova::boardcore {

class gbr_dcode_list;
class gbr_layer;
class pcb_work;
struct edit_step;

// Held around one user action that may record an edit step: when the
// action recorded changes, the apertures it appended to any of the
// document's tables join its step (op 61), and so do the sub-layers it
// added to a layer (op 63), so that undo takes them away again and the
// board is what it was, aperture list and sub-layers included.
class action_recording {
public:
    explicit action_recording(pcb_work& work);
    ~action_recording();
    action_recording(const action_recording&) = delete;
    action_recording& operator=(const action_recording&) = delete;

private:
    pcb_work& work_;
    std::vector<std::pair<gbr_dcode_list*, int32_t>> sizes_;
    std::vector<std::pair<std::shared_ptr<gbr_layer>, size_t>> sublayer_counts_;
    const edit_step* step_ = nullptr;
    size_t changes_ = 0;
};

}  // namespace dova::boardcore
