/*
 * Holds the import list, turns control texts into entry fields and drives boardcore's readers.
 * Files are added as detected entries, the format controls are stored into the current row or all
 * rows, and ReadEntry then reads one entry by its kind. It finds the new layers by comparing the
 * layer count before the read with the names after it, and adds them to a list that grows from
 * entry to entry. RemoveLastImport uses up that list to take the layers off again.
 */
#include "dialogs/layers/gerber_input_edit.h"

#include <algorithm>
#include <limits>

#include "common/layer_para_ex.h"

namespace {

// The reader number and the options type go together: 1 with GerberReadOptions, 10 with
// DrillReadOptions.
constexpr int32_t gerber_reader = 1;
constexpr int32_t drill_reader = 10;

// The dialog follows its own progress strip, not the reader's.
int32_t ignore_progress(int32_t) noexcept { return 1; }

}  // namespace

// The match is case-sensitive and the first hit wins. A text without one of the three words gives
// the unknown kind, which ReadEntry skips.
int32_t FileKindFromText(std::string_view text) {
    if (text.find("274X") != std::string_view::npos) return file_kind_rs274x;
    if (text.find("274D") != std::string_view::npos) return file_kind_rs274d;
    if (text.find("Drill") != std::string_view::npos) return file_kind_drill;
    return file_kind_unknown;
}

int32_t DigitCountFromText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    // Capped at each digit, so a long run of digits stays at 2147483647 and the 64-bit product
    // cannot overflow. Reading stops at the first other character: " 4x" gives 4, and a sign alone
    // gives 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(negative ? -value : value);
}

// One record is reused for the whole walk, so each name is copied out before the next call. A null
// name becomes "" rather than being left out, because a name's position is its layer index.
std::vector<std::string> BoardLayerNames(const BoardcoreExportTable& core, void* work) {
    std::vector<std::string> names;
    layer_para_ex r;
    // boardcore's cursor starts again after the 0, so the walk goes to the end.
    while (core._getLayerParaEx(work, &r) != 0) names.emplace_back(r.name ? r.name : "");
    return names;
}

// Gives the row without setting it; the caller passes it to set_current_row.
int gerber_input_edit::row_to_select() const {
    if (m_entries.empty()) return -1;
    return valid_row(m_currentRow) ? m_currentRow : 0;
}

void gerber_input_edit::AddFiles(const std::vector<std::string>& paths, const OutsideEntryTable& outside) {
    for (const std::string& path : paths) m_entries.push_back(DetectImportFileEntry(path, outside));
}

void gerber_input_edit::StoreControlsIntoRow(const format_controls& c) {
    if (!valid_row(m_currentRow)) return;
    ImportFileEntry& e = m_entries[static_cast<std::size_t>(m_currentRow)];
    e.mode = c.mode;
    e.units = c.units;
    e.zeros = c.zeros;
    e.intDigits = DigitCountFromText(c.int_text);
    e.decDigits = DigitCountFromText(c.dec_text);
    e.kind = FileKindFromText(c.kind_text);
}

void gerber_input_edit::ApplyAll(const format_controls& controls) {
    StoreControlsIntoRow(controls);
    if (!valid_row(m_currentRow)) return;
    // The format fields and the kind are copied below; each entry keeps its own path.
    const ImportFileEntry source = m_entries[static_cast<std::size_t>(m_currentRow)];
    for (ImportFileEntry& e : m_entries) {
        e.mode = source.mode;
        e.units = source.units;
        e.zeros = source.zeros;
        e.intDigits = source.intDigits;
        e.decDigits = source.decDigits;
        e.kind = source.kind;
    }
}

bool gerber_input_edit::RemoveLastImport(const BoardcoreExportTable& core, void* work) {
    // The list is emptied before anything is removed, so a second call returns false, and a layer
    // skipped below is forgotten rather than tried again.
    std::vector<added_layer> own = std::move(imported_);
    imported_.clear();
    if (own.empty()) return false;
    std::sort(own.begin(), own.end(), [](const added_layer& a, const added_layer& b) { return a.index > b.index; });
    // Read once, before the removals. If the import added layers 5 and 6 and a later command added
    // 7, then 6 goes first and 5 second; neither removal moves a layer still to be checked, and
    // the later one ends at index 5.
    const std::vector<std::string> names = BoardLayerNames(core, work);
    // Removing from the top keeps the lower indices of the list valid.
    bool removed = false;
    for (const added_layer& layer : own) {
        const auto at = static_cast<std::size_t>(layer.index);
        // A negative index is turned down by the first test, so its wrapped unsigned value never
        // reaches names.
        if (layer.index < first_removable_layer || at >= names.size() || names[at] != layer.name) continue;
        core._removeLayer(work, layer.index);
        removed = true;
    }
    return removed;
}

// New layers are expected at the end: with 4 layers before the read and 6 names now, indices 4 and
// 5 are remembered.
void gerber_input_edit::remember_layers_from(const BoardcoreExportTable& core, void* work, int32_t first) {
    const std::vector<std::string> names = BoardLayerNames(core, work);
    for (std::size_t i = static_cast<std::size_t>(std::max(first, 0)); i < names.size(); ++i)
        imported_.push_back({static_cast<int32_t>(i), names[i]});
}

entry_read gerber_input_edit::ReadEntry(std::size_t i, const BoardcoreExportTable& core, void* work,
                                        const layer_type_table& types, bool ln_new_layer, bool lp_new_layer) {
    // An index past the list throws std::out_of_range.
    const ImportFileEntry& e = m_entries.at(i);
    const bool gerber = e.kind == file_kind_rs274x || e.kind == file_kind_rs274d;
    if (!gerber && e.kind != file_kind_drill) return entry_read::skipped;
    // Must be taken before the read, as it marks where the new layers start.
    const int32_t before = core._getLayerNum(work);
    entry_read outcome = entry_read::read;
    if (gerber) {
        GerberReadOptions options = MakeGerberReadOptions(e, types, ln_new_layer, lp_new_layer);
        // A 0 means the read failed. The error layer is asked about after a successful Gerber
        // read; the drill branch has no such outcome.
        if (core._readGerbData(work, e.widePath.c_str(), ignore_progress, gerber_reader, &options) == 0)
            outcome = entry_read::failed;
        else if (core._readGerbData_error_ret(work) != 0)
            outcome = entry_read::error_layer;
    } else {
        DrillReadOptions options = MakeDrillReadOptions(e, types);
        if (core._readGerbData(work, e.widePath.c_str(), ignore_progress, drill_reader, &options) == 0)
            outcome = entry_read::failed;
    }
    // What a failed read left behind is the dialog's too.
    remember_layers_from(core, work, before);
    return outcome;
}
