#pragma once

#include <vector>

#include "model/gbr_layer.h"

namespace dova::boardcore {

// The item, selection and highlight lists of every sub-layer of a layer,
// so that an edit whose polygon work failed can put the layer back exactly
// as it was. The snapshot keeps the items alive. Sub-layers must neither be
// added nor removed in between.
class layer_item_snapshot {
public:
    explicit layer_item_snapshot(const gbr_layer& layer) {
        for (const auto& sub : layer.sublayers) subs_.push_back({sub->items, sub->selected, sub->highlighted});
    }
    void restore(gbr_layer& layer) const {
        for (size_t i = 0; i < subs_.size() && i < layer.sublayers.size(); ++i) {
            gbr_sublayer& sub = *layer.sublayers[i];
            sub.items = subs_[i].items;
            sub.selected = subs_[i].selected;
            sub.highlighted = subs_[i].highlighted;
            sub.bounds = geo_rect_empty;
        }
    }
    // Every item, sub-layer by sub-layer in item order.
    item_list all_items() const {
        item_list all;
        for (const sublayer_lists& s : subs_) all.insert(all.end(), s.items.begin(), s.items.end());
        return all;
    }

private:
    struct sublayer_lists {
        item_list items;
        std::vector<gbr_item*> selected;
        std::vector<gbr_item*> highlighted;
    };
    std::vector<sublayer_lists> subs_;
};

}  // namespace dova::boardcore
