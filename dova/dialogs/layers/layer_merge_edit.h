#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "common/component_layer_spec.h"
#include "dialogs/layers/listed_layers.h"

struct layer_type_table;

// The layer merge without a window: the board's layers (from the third
// on) gathered on pages, one per layer kind plus four free ones, then
// replaced by one new layer per page through boardcore's
// _get_comp_pcblayers, which copies the items of the page's layers into it
// and, on request, removes every old layer.

struct layer_merge_links {
    const BoardcoreExportTable* core = nullptr;
    void* work = nullptr;
    const layer_type_table* types = nullptr;  // null: the program's
    // After a merge: the history reset (its steps name layers the merge
    // replaced), new layers coloured by name from the pad layers on, the
    // layers registered, the view fitted and redrawn.
    std::function<void()> merged;
};

// The modes of the three commands.
enum class merge_mode : int { top_only = 1, top_and_bottom = 2, top_or_bottom = 3 };

struct merge_page {
    std::u16string title;
    int32_t kind = 0;            // kind of the new layer; 0 for the free pages
    std::string name;            // the new layer's name, code page 936
    std::vector<int32_t> rows;   // layer indices, in row order
};

class layer_merge_edit {
public:
    // Typed pages that auto-fill looks at: 6, or 10 in mode 2.
    static constexpr int typed_pages_two_sided = 10;
    static constexpr int typed_pages = 6;

    // Reads the board's layers and builds the mode's pages (empty).
    layer_merge_edit(layer_merge_links links, merge_mode mode);

    merge_mode mode() const { return mode_; }
    const std::vector<merge_page>& pages() const { return pages_; }
    const std::vector<listed_layer>& layers() const { return layers_; }
    // The layer list: layers from the third on on no page, in board order.
    const std::vector<int32_t>& list_rows() const { return list_; }

    // "<<": the list's rows (positions into list_rows(), any order) to the
    // end of the page, in list order. No page: nothing.
    void OnMoveToPage(int page, const std::vector<int>& list_positions);
    // ">>": the page's rows (positions) back; the list is rebuilt in board
    // order.
    void OnMoveBack(int page, const std::vector<int>& page_positions);
    void OnClearPages();
    // Every layer whose kind (unknown kinds recognised from the name) has a
    // typed page goes to it; in mode 3 bottom kinds join their top page.
    void OnAutoFill();

    bool remove_old = false;

    // Layers that stand on no page and that a merge removing the old
    // layers deletes too.
    int unplaced_count() const { return static_cast<int>(list_.size()); }

    bool layers_changed() const;
    // Lists the board's current layers, all pages empty.
    void rebuild();

    // The records, one per page in tab order, pointing into `indices`
    // (kept by the caller while the records are used).
    std::vector<component_layer_spec> records(std::vector<std::vector<int32_t>>& indices) const;
    // Sends the records (10, or 14 in mode 2) and runs the merged link.
    // The caller checks layers_changed() and asks about unplaced layers first.
    void merge();

private:
    const layer_type_table& types() const;
    void build_pages();
    void fill_list();
    int page_of_kind(int32_t kind) const;

    layer_merge_links links_;
    merge_mode mode_;
    std::vector<listed_layer> layers_;
    std::vector<bool> placed_;
    std::vector<merge_page> pages_;
    std::vector<int32_t> list_;
};
