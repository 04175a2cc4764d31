#pragma once

#include <cstdint>
#include <string>

#include "common/plugin_contract.h"

struct OutsideEntryTable;
struct layer_type_table;

// One Gerber or drill file of the input dialog's list: its path and the
// number format and kind it is read with.
struct ImportFileEntry {
    std::string path;         // code page 936
    std::u16string widePath;  // the same path
    char mode = 'A';          // 'A' absolute, 'I' incremental coordinates
    char units = 'M';         // 'E' inch, 'M' metric
    char zeros = 'L';         // suppressed zeros: 'L' leading, 'T' trailing, 'N' none
    int32_t intDigits = 3;
    int32_t decDigits = 3;
    int32_t kind = file_kind_unknown;  // gerber_file_kind

    // Five characters: mode, units ('I' inch, 'M' metric, ' ' else), zeros,
    // then '0' + each digit count (so ':' for 10); "-----" for a kind the
    // readers do not take.
    std::string FormatText() const;
};

// Takes the five drill format values in the entry's letters (1 'A' else 'I';
// 1 'E' else 'M'; 1 'L', 2 'T' else 'N'; the digit counts as they are).
void SetDrillFormat(ImportFileEntry& entry, const DrillFormatInfo& info);

// The five format characters of a drill read's record, as the dialog shows
// them for a drill file ("AMT33").
std::string DrillFormatText(const DrillReadOptions& options);

// An entry for the path (code page 936) with the kind and format the
// detectors find: gerberread's _ZA gives the kind and a Gerber format, and
// for a drill file drillread's _ZA2 the drill format. Without _ZA the file
// stays unknown; without _ZA2 a drill file keeps what _ZA wrote.
ImportFileEntry DetectImportFileEntry(std::string path, const OutsideEntryTable& outside);

// The record a Gerber read (kind 1 or 2) of the entry takes: its format,
// the layer type, colour and draw flag its path names, and the two new-layer
// flags.
GerberReadOptions MakeGerberReadOptions(const ImportFileEntry& entry, const layer_type_table& types,
                                        bool ln_new_layer, bool lp_new_layer);
// The record a drill read of the entry takes: its format, the drill layer
// type, and the colour and draw flag of the row that names "DRL".
DrillReadOptions MakeDrillReadOptions(const ImportFileEntry& entry, const layer_type_table& types);
