#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/boardcore_api.h"
#include "common/part_list_record.h"
#include "services/ini_store.h"

// The component list without a window: the parts boardcore built from pads,
// listed by package group, by name or as a check of missing and repeated
// names; named, turned and typed one by one or all at once; written as a
// placement file.
//
// The list keeps its own copies of boardcore's records, taken at each
// refill: boardcore hands out a new array at every part listing, also one
// asked for by another window, and an old one must never be read again.
// Every change is sent to boardcore and written into the copy, so the rows
// stay right without a refill.
struct part_list_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;              // the current board
    std::function<double()> unit_factor;      // display units per inch; empty: mm
    CIni* settings = nullptr;                 // precision and CSV folder; null: defaults, nothing kept
    std::function<void()> redraw_board;       // the full redraw after a change of the board
    std::function<void()> show_part_layout;   // the array window arranging parts
};

// What a list row shows in its mount column.
enum class mount_spelling { listed, rewritten };

class part_list_edit {
public:
    static constexpr int column_count = 8;
    enum column : int { col_blank, col_id, col_name, col_rotation, col_x, col_y, col_mount, col_package };
    // RefreshPartList's modes.
    static constexpr int mode_last_group = -1;
    static constexpr int mode_all = -2;
    static constexpr int mode_check = -3;
    static constexpr int mode_none = -5;
    // Typed texts are read up to this many characters.
    static constexpr std::size_t max_typed_chars = 120;
    // A name is cut to this many characters, then to whole characters
    // within the record's name field less its end mark.
    static constexpr std::size_t max_name_chars = 32;
    static constexpr std::size_t max_name_bytes = sizeof(part_list_record::name) - 1;
    static constexpr std::size_t max_prefix_chars = 100;
    // _givePsName_single's codes.
    static constexpr int32_t op_name = 0, op_select = 1, op_mount = 2, op_rotation = 3, op_tht_on_layer = 11,
                             op_rebuild_group = 101;
    static constexpr int32_t op_break_apart = 5009;

    explicit part_list_edit(part_list_links links);

    // --- Listing ---
    void RefreshPartList(int mode);
    // The package choice (-1: none) and the rows of its group.
    void OnPackageChanged(int choice);
    // Rows by name: the exact matches, else those starting with the
    // pattern, else those holding it later on, else every part. "*" or an
    // empty pattern lists every part.
    void Find(std::u16string_view pattern);

    // --- Changes of the board ---
    // The group rebuilt with the typed precision (kept in the settings).
    void FindAgain(std::u16string_view precision_text);
    // choice: 0 surface mount, 1 through-hole; -1 does nothing.
    void SetMountType(int choice);
    enum class rotation_change { add, set, modulo_180 };
    void ChangeRotation(rotation_change change, std::u16string_view angle_text);
    void Check() { RefreshPartList(mode_check); }
    // Through-hole where a part overlaps a shape of the layer (index).
    void ThroughHoleByLayer(int layer);
    void AutoName();
    void BatchName(std::u16string_view prefix);
    void BreakApart();
    void PartLayout();

    // --- Rows ---
    // The part selected on the board and the view centred on it.
    void SelectRow(int row);
    void CommitName(int row, std::u16string_view text);
    void CommitRotation(int row, std::u16string_view text);
    // The first row showing the part (record index), or -1.
    int RowOfPart(int32_t part) const;

    // --- Placement file ---
    enum class csv_result { written, no_parts, open_failed };
    csv_result WriteCsv(const std::filesystem::path& path);

    // The settings' precision text and CSV folder.
    std::string precision_text() const;
    std::string csv_folder() const;
    void store_csv_folder(std::string_view path);

    // The full redraw after a change of the board.
    void RedrawBoard() const;

    // What the window shows.
    std::size_t row_count() const { return shown_.size(); }
    std::u16string cell(std::size_t row, int column) const;
    int32_t record_of_row(std::size_t row) const { return shown_.at(row); }
    const std::vector<part_list_record>& records() const { return records_; }
    // Each package choice's text, and the choice listed now (-1: none).
    std::vector<std::u16string> package_choices() const;
    int package_choice() const { return package_choice_; }
    // "%s ( %d / %d )": the title text, rows, records.
    std::u16string caption(std::u16string_view title) const;

private:
    void* work() const { return links_.work ? links_.work() : nullptr; }
    double factor() const;
    void load_records();
    void clear_rows();
    void add_row(int32_t record);
    void list_group(int choice);
    void list_check();
    void send_rotation(int32_t record, double degrees);

    part_list_links links_;
    std::vector<part_list_record> records_;
    std::vector<int32_t> group_first_;
    std::vector<int32_t> shown_;
    std::vector<mount_spelling> spelling_;  // per row
    int package_choice_ = -1;
};

// Degrees in hundredths, 0 <= a < 360: +0.3 hundredths towards larger
// magnitude, then truncated; within 0.001 of 0 it is 0.
double NormaliseAngle(double degrees);
// Empty names first, then the code page 936 bytes unsigned; <0, 0, >0.
int ComparePartNames(const char* a, const char* b);
// The chosen path, with ".csv" appended unless its fourth-last character
// is '.'.
std::string CsvPathOf(std::string_view chosen);
// One field of the placement file, quoted when it holds a comma, a quote,
// CR or LF (quotes inside doubled).
std::string CsvField(std::string_view text);
// "%.*f" whatever the C locale says.
std::string FixedText(double value, int decimals);
