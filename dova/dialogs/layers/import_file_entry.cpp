/*
 * Keeps the number format of a Gerber or drill file as letters and digit counts, and translates it
 * to and from the integer codes of the read records. Detection fills an entry, with the drill
 * detector refining what the first one found, and the Make functions later turn the entry into a
 * record. SetDrillFormat and MakeDrillReadOptions map in opposite directions, so a changed code or
 * letter has to be changed in both.
 */
#include "dialogs/layers/import_file_entry.h"

#include "dialogs/layers/layer_type_recognition.h"
#include "services/gbk_text.h"
#include "services/library_bindings.h"

namespace {

constexpr int32_t drill_layer_type = 50;
constexpr int32_t drill_mode_absolute = 1;
constexpr int32_t drill_mode_incremental = 2;
constexpr int32_t drill_units_inch = 1;
constexpr int32_t drill_units_metric = 2;

bool readable_kind(int32_t kind) { return kind >= file_kind_rs274x && kind <= file_kind_drill; }

char digit_char(int32_t n) { return static_cast<char>('0' + n); }

int32_t drill_zero_code_of(char zeros) {
    if (zeros == 'L') return drill_zeros_leading;
    if (zeros == 'T') return drill_zeros_trailing;
    return drill_zeros_none;
}

}  // namespace

std::string ImportFileEntry::FormatText() const {
    if (!readable_kind(kind)) return "-----";
    // Inch is kept as 'E' but shown as 'I': an absolute inch entry with trailing zeros and digit
    // counts 2 and 4 gives "AIT24".
    const char unit_char = units == 'M' ? 'M' : units == 'E' ? 'I' : ' ';
    return {mode, unit_char, zeros, digit_char(intDigits), digit_char(decDigits)};
}

ImportFileEntry DetectImportFileEntry(std::string path, const OutsideEntryTable& outside) {
    ImportFileEntry e;
    // The wide copy has to be made before path is moved from on the next line.
    e.widePath = GbkToWide(path);
    e.path = std::move(path);
    if (!outside._ZA) return e;
    e.kind = outside._ZA(e.widePath.c_str(), &e.mode, &e.units, &e.zeros, &e.intDigits, &e.decDigits);
    if (e.kind != file_kind_drill || !outside._ZA2) return e;
    // Fields the detector leaves alone keep what _ZA found.
    DrillFormatInfo info{e.mode == 'A' ? drill_mode_absolute : drill_mode_incremental,
                         e.units == 'E' ? drill_units_inch : drill_units_metric, drill_zero_code_of(e.zeros),
                         e.intDigits, e.decDigits};
    outside._ZA2(e.widePath.c_str(), &info);
    SetDrillFormat(e, info);
    return e;
}

void SetDrillFormat(ImportFileEntry& e, const DrillFormatInfo& info) {
    e.mode = info.mode == drill_mode_absolute ? 'A' : 'I';
    e.units = info.units == drill_units_inch ? 'E' : 'M';
    e.zeros = info.zero_suppression == drill_zeros_leading ? 'L' : info.zero_suppression == drill_zeros_trailing ? 'T' : 'N';
    e.intDigits = info.integer_digits;
    e.decDigits = info.decimal_digits;
}

std::string DrillFormatText(const DrillReadOptions& o) {
    ImportFileEntry e;
    // Without this kind FormatText would return the dashes instead of the format.
    e.kind = file_kind_drill;
    SetDrillFormat(e, {o.mode, o.units, o.zero_suppression, o.integer_digits, o.decimal_digits});
    return e.FormatText();
}

GerberReadOptions MakeGerberReadOptions(const ImportFileEntry& entry, const layer_type_table& types,
                                        bool ln_new_layer, bool lp_new_layer) {
    GerberReadOptions o;
    // Absolute and inch are coded 1 or 0 here, while a drill record codes the same choices 1 or 2:
    // an incremental metric entry gives 0 and 0 here but 2 and 2 there.
    o.absolute = entry.mode == 'A' ? 1 : 0;
    o.inch = entry.units == 'E' ? 1 : 0;
    o.zero_suppression = entry.zeros == 'L' ? 1 : entry.zeros == 'T' ? 2 : 0;
    o.integer_digits = entry.intDigits;
    o.decimal_digits = entry.decDigits;
    o.layer_kind = RecognizeLayerType(types, entry.path, &o.colour, &o.draw_flag);
    o.ln_new_layer = ln_new_layer ? 1 : 0;
    o.lp_new_layer = lp_new_layer ? 1 : 0;
    return o;
}

DrillReadOptions MakeDrillReadOptions(const ImportFileEntry& entry, const layer_type_table& types) {
    DrillReadOptions o;
    o.mode = entry.mode == 'A' ? drill_mode_absolute : drill_mode_incremental;
    o.units = entry.units == 'E' ? drill_units_inch : drill_units_metric;
    o.zero_suppression = drill_zero_code_of(entry.zeros);
    o.integer_digits = entry.intDigits;
    o.decimal_digits = entry.decDigits;
    o.layer_kind = drill_layer_type;
    o.colour = 0;
    o.draw_flag = 0;
    // The returned layer type is dropped, since a drill read has the fixed type set above. The
    // colour and draw flag start at 0 in case the lookup writes nothing to them.
    RecognizeLayerType(types, "DRL", &o.colour, &o.draw_flag);
    return o;
}
