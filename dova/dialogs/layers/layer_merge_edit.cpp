/*
 * Keeps track of which board layer lies on which merge page and hands the result to the core. The
 * pages are made once from the mode, while rebuild reads the layers again and empties the pages. A
 * layer is known by its index in layers_; placed_ has one flag per layer, and list_ holds the
 * offered layers that are on no page. Moves keep the three in step, and merge turns each page into
 * one record for the core.
 */
#include "dialogs/layers/layer_merge_edit.h"

#include <algorithm>
#include <array>

#include "dialogs/layers/layer_type_recognition.h"
#include "dialogs/layers/layer_type_table.h"
#include "services/gbk_text.h"

namespace {

// The typed pages' kinds in tab order. Mode 2 adds the four bottom kinds
// before the free pages.
constexpr std::array<int32_t, 6> top_kinds{11, 15, 12, 14, 50, 60};
// The order matches the first four top kinds (11 and 21, 15 and 25, 12 and 22, 14 and 24), because
// page_of_kind uses the position here as the page number in mode 3.
constexpr std::array<int32_t, 4> bottom_kinds{21, 25, 22, 24};
constexpr int free_pages = 4;
// Mode 3's first four pages take the top and the bottom kind of a sort.
constexpr std::array<const char16_t*, 4> either_side_titles{u"gl", u"go", u"gs", u"gp"};

std::string free_name(int n) { return "oth" + std::to_string(n); }

}  // namespace

layer_merge_edit::layer_merge_edit(layer_merge_links links, merge_mode mode) : links_(std::move(links)), mode_(mode) {
    // The pages must exist before rebuild, which clears their rows.
    build_pages();
    rebuild();
}

const layer_type_table& layer_merge_edit::types() const { return links_.types ? *links_.types : LayerTypeTable(); }

void layer_merge_edit::build_pages() {
    pages_.clear();
    const auto typed = [this](int32_t kind, std::u16string title) {
        merge_page p;
        p.kind = kind;
        // The name is kept in GBK for the core's record, the title in UTF-16 for the tab. In mode
        // 3 the two differ on the first four pages: the title is the short text, the name still
        // that of the top kind.
        p.name = WideToGbk(LayerTypeDisplayName(types(), kind));
        p.title = title.empty() ? LayerTypeDisplayName(types(), kind) : std::move(title);
        pages_.push_back(std::move(p));
    };
    for (std::size_t i = 0; i < top_kinds.size(); ++i)
        typed(top_kinds[i], mode_ == merge_mode::top_or_bottom && i < either_side_titles.size() ? either_side_titles[i] : u"");
    if (mode_ == merge_mode::top_and_bottom)
        for (int32_t kind : bottom_kinds) typed(kind, u"");
    // Makes the untyped pages "oth1" to "oth4", after the typed ones, so typed page numbers don't
    // depend on them.
    for (int n = 1; n <= free_pages; ++n) {
        merge_page p;
        p.name = free_name(n);
        p.title = GbkToWide(p.name);
        pages_.push_back(std::move(p));
    }
}

void layer_merge_edit::rebuild() {
    layers_ = ReadListedLayers(*links_.core, links_.work);
    // Sized from the layers just read; fill_list below indexes placed_ by layer, so the lengths
    // must agree.
    placed_.assign(layers_.size(), false);
    for (merge_page& p : pages_) p.rows.clear();
    fill_list();
}

bool layer_merge_edit::layers_changed() const {
    // Compares with a fresh reading without storing it, so the indices on the pages still belong
    // to layers_.
    return !SameLayersAfterPads(layers_, ReadListedLayers(*links_.core, links_.work));
}

void layer_merge_edit::fill_list() {
    list_.clear();
    // Layers before first_offered_layer are never listed. The rest come out in layer order, so one
    // moved back returns to its old place and not to the end.
    for (std::size_t i = first_offered_layer; i < layers_.size(); ++i)
        if (!placed_[i]) list_.push_back(static_cast<int32_t>(i));
}

void layer_merge_edit::OnMoveToPage(int page, const std::vector<int>& list_positions) {
    if (page < 0 || page >= static_cast<int>(pages_.size())) return;
    std::vector<int> chosen = list_positions;
    // Sorted and without duplicates, the positions can be matched in a single pass. With list {4,
    // 5, 6, 7} and positions {2, 0}, the page gets 4 and 6 and the list keeps 5 and 7. A position
    // past the end matches nothing.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    std::vector<int32_t> kept;
    std::size_t next = 0;
    for (int pos = 0; pos < static_cast<int>(list_.size()); ++pos) {
        const int32_t layer = list_[static_cast<std::size_t>(pos)];
        if (next < chosen.size() && chosen[next] == pos) {
            ++next;
            pages_[static_cast<std::size_t>(page)].rows.push_back(layer);
            placed_[static_cast<std::size_t>(layer)] = true;
        } else {
            kept.push_back(layer);
        }
    }
    list_ = std::move(kept);
}

void layer_merge_edit::OnMoveBack(int page, const std::vector<int>& page_positions) {
    if (page < 0 || page >= static_cast<int>(pages_.size())) return;
    std::vector<int32_t>& rows = pages_[static_cast<std::size_t>(page)].rows;
    std::vector<int> chosen = page_positions;
    // Goes from the highest position down, so that an erase doesn't shift those still to come:
    // rows {4, 6, 9} with positions {0, 2} lose 9, then 4, and keep 6.
    std::sort(chosen.begin(), chosen.end(), std::greater<>());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    for (int pos : chosen) {
        if (pos < 0 || pos >= static_cast<int>(rows.size())) continue;
        placed_[static_cast<std::size_t>(rows[static_cast<std::size_t>(pos)])] = false;
        rows.erase(rows.begin() + pos);
    }
    fill_list();
}

void layer_merge_edit::OnClearPages() {
    for (merge_page& p : pages_) p.rows.clear();
    placed_.assign(layers_.size(), false);
    fill_list();
}

int layer_merge_edit::page_of_kind(int32_t kind) const {
    // Limits the search to typed pages, so a free page can't match by its kind.
    const int typed = mode_ == merge_mode::top_and_bottom ? typed_pages_two_sided : typed_pages;
    for (int p = 0; p < typed && p < static_cast<int>(pages_.size()); ++p)
        if (pages_[static_cast<std::size_t>(p)].kind == kind) return p;
    // A bottom kind shares the page of its top kind here: 22 is at position 2 and goes to page 2,
    // whose own kind is 12.
    if (mode_ == merge_mode::top_or_bottom)
        for (std::size_t b = 0; b < bottom_kinds.size(); ++b)
            if (bottom_kinds[b] == kind) return static_cast<int>(b);
    return -1;
}

void layer_merge_edit::OnAutoFill() {
    // Starts from empty pages, so manual placements are dropped and no layer can end up on two
    // pages.
    OnClearPages();
    // Asks for recognition only where the kind is 0. The answer is stored in layers_, so it lasts
    // until the next rebuild.
    for (listed_layer& l : layers_)
        if (l.kind == 0) l.kind = RecognizeLayerType(types(), l.name, nullptr, nullptr);
    for (std::size_t i = first_offered_layer; i < layers_.size(); ++i) {
        // Kind 0 is no kind: the free pages are never filled automatically.
        if (layers_[i].kind == 0) continue;
        const int page = page_of_kind(layers_[i].kind);
        // A kind without a page leaves the layer in the list; in top_only mode this happens to
        // kind 21.
        if (page < 0) continue;
        pages_[static_cast<std::size_t>(page)].rows.push_back(static_cast<int32_t>(i));
        placed_[i] = true;
    }
    fill_list();
}

// Makes one record per page, empty pages included. The records only borrow: name points into
// pages_ and source_indices into the caller's indices, so neither may change or go away while the
// records are in use.
std::vector<component_layer_spec> layer_merge_edit::records(std::vector<std::vector<int32_t>>& indices) const {
    indices.clear();
    for (const merge_page& p : pages_) indices.push_back(p.rows);
    std::vector<component_layer_spec> out;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        const merge_page& p = pages_[i];
        component_layer_spec s;
        s.name = p.name.c_str();
        s.source_indices = indices[i].empty() ? nullptr : indices[i].data();
        s.source_count = static_cast<int32_t>(indices[i].size());
        s.kind = p.kind;
        s.colour = 0;
        if (p.kind != 0)
            for (const LayerTypeEntry& row : types().rows)
                if (row.type_code == p.kind) {
                    // The first table row with this type code gives the colour; without a match,
                    // or on a page of kind 0, it stays 0.
                    s.colour = static_cast<uint32_t>(row.colour);
                    break;
                }
        out.push_back(s);
    }
    return out;
}

void layer_merge_edit::merge() {
    // Declared here so that the index arrays outlive the core's call, which reads them through the
    // pointers in specs. The merged callback, if set, runs after that call.
    std::vector<std::vector<int32_t>> indices;
    const std::vector<component_layer_spec> specs = records(indices);
    links_.core->_get_comp_pcblayers(links_.work, remove_old ? 1 : 0, specs.data(), static_cast<int32_t>(specs.size()));
    if (links_.merged) links_.merged();
}
