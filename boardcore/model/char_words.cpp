// Single characters read by the character search joined into words.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "document/bindings/polycalc_binding.h"
#include "document/work/settings.h"
#include "model/gbr_item_text.h"
#include "model/gbr_layer.h"
#include "output/calc_list_handle.h"

namespace dova::boardcore {

namespace {

// Texts whose discs of this many bounds diagonals overlap form one word.
constexpr double word_reach_factor = 1.38;
// Room beyond one group number per disc, as polycalc's separation may ask.
constexpr size_t separation_spare = 10;
// A word's characters fill this share of their pitch and of its breadth.
constexpr double word_char_share = 0.8;
constexpr double word_spacing = 1e-8;
constexpr int32_t text_style_centred = 1;

geo_point centre_of(const geo_rect& b) { return {(b.x1 + b.x2) / 2.0, (b.y1 + b.y2) / 2.0}; }

bool has_box(const geo_rect& b) { return std::isfinite(b.x2 - b.x1) && std::isfinite(b.y2 - b.y1) && b.x1 <= b.x2 && b.y1 <= b.y2; }

// The group number of every text's disc, through polycalc; false when
// polycalc is missing or the separation failed.
bool word_groups(const std::vector<gbr_item_text*>& texts, std::vector<uint32_t>& ids) {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto separate = reinterpret_cast<polycalc_api::separate_fn>(pc.separate);
    if (!pc.create || !pc.destroy || !pc.set_tag || !pc.insert_round || !separate) return false;
    calc_list_handle list(pc);
    if (!list.get()) return false;
    for (size_t i = 0; i < texts.size(); ++i) {
        const geo_rect& b = texts[i]->bounds;
        const geo_point c = centre_of(b);
        pc.set_tag(list.get(), static_cast<int32_t>(i + 1));
        pc.insert_round(list.get(), &c, word_reach_factor * std::hypot(b.x2 - b.x1, b.y2 - b.y1));
    }
    ids.assign(texts.size() + separation_spare, 0);
    return separate(list.get(), ids.data(), 0) == 1;
}

// Members in reading order: by the reference point's x (or y), ties in
// their order on the layer.
void sort_by_ref(std::vector<size_t>& members, const std::vector<gbr_item_text*>& texts, bool by_x) {
    std::stable_sort(members.begin(), members.end(), [&](size_t a, size_t b) {
        const geo_point pa = texts[a]->ref_point();
        const geo_point pb = texts[b]->ref_point();
        return by_x ? pa.x < pb.x : pa.y < pb.y;
    });
}

}  // namespace

void gbr_layer::group_characters_into_words() {
    std::vector<gbr_item*> items;
    collect_items(items);
    std::vector<gbr_item_text*> texts;
    for (gbr_item* item : items)
        if (item->kind() == item_kind_text && has_box(item->bounds)) texts.push_back(static_cast<gbr_item_text*>(item));
    if (texts.size() < 2) return;

    std::vector<uint32_t> ids;
    if (!word_groups(texts, ids)) return;

    // The old items stay alive here until the words are made.
    item_list old;
    for (const std::unique_ptr<gbr_sublayer>& sub : sublayers) {
        old.insert(old.end(), sub->items.begin(), sub->items.end());
        sub->forget_items();
    }

    current_item_tag = 0;
    gbr_sublayer& target = first_sublayer();
    for (size_t i = 0; i < texts.size(); ++i) {
        if (ids[i] == 0) continue;
        const uint32_t id = ids[i];
        std::vector<size_t> members;
        for (size_t j = 0; j < texts.size(); ++j)
            if (ids[j] == id) {
                members.push_back(j);
                ids[j] = 0;
            }
        if (members.size() < 2) continue;

        geo_rect box = geo_rect_empty;
        for (size_t m : members) unite_box(box, texts[m]->bounds);
        const double w = box.x2 - box.x1;
        const double h = box.y2 - box.y1;
        sort_by_ref(members, texts, w > h);
        std::string word;
        for (size_t m : members) word += texts[m]->text;
        const double n = static_cast<double>(std::max<size_t>(word.size(), 1));

        text_record r;
        double pitch = 0.0;
        double across = 0.0;
        if (w >= h) {
            r.angle = 0.0;
            pitch = w / n;
            across = h;
        } else {
            pitch = h / n;
            across = w;
            const bool digit_first = !word.empty() && word.front() >= '0' && word.front() <= '9';
            // Upright words read bottom to top; one starting with a digit
            // was read from its other end.
            if (digit_first) std::reverse(word.begin(), word.end());
            r.angle = digit_first ? -90.0 : 90.0;
        }
        r.height = word_char_share * pitch;
        r.char_width = word_char_share * across;
        r.gap = word_spacing;
        r.size4 = word_spacing;
        const geo_point c = centre_of(box);
        r.x = c.x;
        r.y = c.y;
        r.text = word.c_str();
        r.style = text_style_centred;
        target.add_text(r);
    }
}

}  // namespace dova::boardcore
