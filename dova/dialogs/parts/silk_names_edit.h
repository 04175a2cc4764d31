#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/boardcore_api.h"
#include "common/char_hit.h"
#include "common/geo_types.h"
#include "common/outside_entries.h"
#include "services/ini_store.h"

// Part names read from the silkscreen, without a window: the layer and
// character size the user gives, boardcore's character search, and the
// naming of the shapes it could not name (helped by glyphscan), until the
// names are learned and grouped into texts once.
struct silk_names_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;
    std::function<double()> unit_factor;  // shown units per inch
    CIni* settings = nullptr;             // section "usr_ato_silkwh_find"
    std::function<void()> redraw_board;
    // After a search: new layers registered, the view repainted, the focus
    // back on the board view, the window laid out again.
    std::function<void()> after_search;
    // Replaces the board view's white mark lines (point pairs).
    std::function<void(std::vector<geo_point>)> set_mark_lines;
    // glyphscan's reader, bound on first use; null without the library.
    std::function<glyphscan_file_fn()> glyph_reader;
    // The folder the search writes its pictures into, and its emptying.
    std::function<std::filesystem::path()> pictures_folder;
    std::function<void()> clear_pictures;
};

// The last search: its layer and boardcore's candidate array (valid until
// the next search), which the naming writes into.
struct silk_recognition {
    int32_t layer = -1;
    char_hit* hits = nullptr;
    int32_t count = 0;
};

class silk_names_edit {
public:
    static constexpr char section[] = "usr_ato_silkwh_find";
    static constexpr char default_size[] = "0.001";
    // A name takes at most this many code page 936 bytes.
    static constexpr size_t name_max_bytes = 21;
    // Sizes at or below this search nothing [in]; boxes of a side below
    // the other bound are clicks, not drags [in].
    static constexpr double least_size = 1e-5;
    static constexpr double least_drag = 3e-7;
    // _findChars_set's codes: learn and finish, a selection as a new glyph.
    static constexpr int32_t code_finish = -5;
    static constexpr int32_t code_add_glyph = -6;

    explicit silk_names_edit(silk_names_links links) : links_(std::move(links)) {}

    // The size last typed ("ww", "hh"), as text.
    std::pair<std::string, std::string> stored_size() const;
    // The edits' texts for a dragged box [in] ("%.6f" in shown units), or
    // nothing for a click.
    std::optional<std::pair<std::string, std::string>> size_texts(double width, double height) const;

    enum class search_outcome { size_only, finished_at_once, candidates };
    // OK of the size window: the texts stored, then a search of the layer
    // (-1 none) when the size is one.
    search_outcome run_search(const std::string& width_text, const std::string& height_text, int32_t layer);

    // The character window filled: pending, glyphscan's suggestions taken
    // as the candidates' characters, the characters so far applied.
    void fill();
    bool pending() const { return pending_; }
    const silk_recognition& recognition() const { return rec_; }
    // The picture of candidate row (from 0), as the search wrote it.
    std::filesystem::path picture_path(int32_t row) const;
    // Column "C": the name when there is one, else the character.
    std::u16string character_cell(int32_t row) const;

    // A row chosen: its box marked on the view and centred there.
    void select_row(int32_t row);
    // Enter on a row: a name (code page 936, cut at a character boundary
    // within name_max_bytes), or an empty text clearing character and name;
    // then applied. False when the row does not exist.
    bool name_row(int32_t row, std::u16string_view text);
    // "Add": the layer's selection stored as a glyph of that name.
    void add_glyph(std::u16string_view text);
    void redraw();
    // Learning, grouping, clean-up: once per search, whichever way the
    // window closes.
    void finish();

    // The longest start of the code page 936 text that fits max_bytes
    // without splitting a character.
    static std::string cut_gbk(const std::string& gbk, size_t max_bytes);

private:
    char_hit* hit(int32_t row) const;
    void* work() const { return links_.work ? links_.work() : nullptr; }

    silk_names_links links_;
    silk_recognition rec_;
    bool pending_ = false;
};
