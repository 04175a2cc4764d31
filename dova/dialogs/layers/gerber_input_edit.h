#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "dialogs/layers/import_file_entry.h"

// The state of the Gerber and drill input dialog without its window: the
// file list, the row the format controls show, and the layers the last
// "Import" added.

// What the format controls hold, as the dialog reads them.
struct format_controls {
    char mode = 'A';        // 'A' when "Absolute" is checked, else 'I'
    char units = 'M';       // 'E' when "Inch" is checked, else 'M'
    char zeros = 'L';       // 'L' "Leading", 'T' "Trailing", else 'N'
    std::string int_text;   // the digit drop-downs' texts
    std::string dec_text;
    std::string kind_text;  // the file type drop-down's text
};

// What reading one entry came to.
enum class entry_read {
    skipped,      // unknown or "Other": nothing read
    read,
    failed,       // the reader refused the file
    error_layer,  // read; traces with irregular apertures went to an error layer
};

class gerber_input_edit {
public:
    // Pad layers come first on every board and are never the dialog's to
    // remove.
    static constexpr int32_t first_removable_layer = 2;

    const std::vector<ImportFileEntry>& entries() const { return m_entries; }
    int current_row() const { return m_currentRow; }
    bool valid_row(int row) const { return row >= 0 && row < static_cast<int>(m_entries.size()); }
    // The row a refreshed list selects: the current one while it is valid,
    // else row 0; -1 for an empty list.
    int row_to_select() const;
    void set_current_row(int row) { m_currentRow = row; }

    // Appends an entry per path (code page 936), detected through the
    // outside entries; the listed entries stay.
    void AddFiles(const std::vector<std::string>& paths, const OutsideEntryTable& outside);
    // The controls into the current row; nothing without one.
    void StoreControlsIntoRow(const format_controls& controls);
    // StoreControlsIntoRow, then the current row's format and kind into
    // every entry.
    void ApplyAll(const format_controls& controls);

    // --- "Import" ---
    // Removes the layers the last import added, highest index first, each
    // only while it still stands at its index under its name: layers other
    // commands added meanwhile stay. True when one went.
    bool RemoveLastImport(const BoardcoreExportTable& core, void* work);
    // Reads one entry into new layers and remembers them.
    entry_read ReadEntry(std::size_t i, const BoardcoreExportTable& core, void* work, const layer_type_table& types,
                         bool ln_new_layer, bool lp_new_layer);

    struct added_layer {
        int32_t index = 0;
        std::string name;  // code page 936
    };
    const std::vector<added_layer>& last_import() const { return imported_; }

private:
    void remember_layers_from(const BoardcoreExportTable& core, void* work, int32_t first);

    std::vector<ImportFileEntry> m_entries;
    int m_currentRow = -1;
    std::vector<added_layer> imported_;
};

// The kind the file type drop-down's text names.
int32_t FileKindFromText(std::string_view text);
// The leading integer of a control's text (as atoi reads it); 0 for none.
int32_t DigitCountFromText(std::string_view text);
// The names of the board's layers in order.
std::vector<std::string> BoardLayerNames(const BoardcoreExportTable& core, void* work);
