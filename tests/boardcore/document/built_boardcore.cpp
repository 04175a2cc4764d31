/*
 * Loads the document library and the two readers, and opens board files through them as a user's
 * open would. The constructor binds everything once and sets ok_ only if all of it was found;
 * reads and new documents check that flag first and otherwise give 0 or a null handle. Reading
 * runs the Gerber detection first, and its answer decides which options go to the single read
 * entry.
 */
#include "built_boardcore.h"

#include <fstream>

namespace dova::test {

namespace {

constexpr int32_t type_gerber = 1;
constexpr int32_t type_drill = 10;
constexpr int32_t layer_kind_gerber = 11;
constexpr int32_t layer_kind_drill = 50;

}  // namespace

bool module_mapped(const std::string& file_name) {
    std::ifstream maps("/proc/self/maps");
    // The slash makes the whole file name match: without it, core.so would also be found in a line
    // ending in boardcore.so.
    const std::string tail = "/" + file_name;
    for (std::string line; std::getline(maps, line);)
        if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) return true;
    return false;
}

built_boardcore::built_boardcore() {
    if (!core_.open_in_program_folder("boardcore.so") || !gerber_.open_in_program_folder("gerberread.so") ||
        !drill_.open_in_program_folder("drillread.so"))
        return;
    gerber_detect_ = reinterpret_cast<gerber_detect_fn>(gerber_.symbol("_ZA"));
    drill_detect_ = reinterpret_cast<drill_detect_fn>(drill_.symbol("_ZA2"));
    read_ = entry<boardcore_export::_readGerbData>();
    ok_ = gerber_detect_ && drill_detect_ && read_ && entry<boardcore_export::_ssgetWorkO2>() &&
          entry<boardcore_export::_destroyObj>();
}

int32_t built_boardcore::read_board_file(void* work, const std::filesystem::path& file, int32_t gerber_kind) const {
    if (!ok_) return 0;
    const std::u16string path = file.u16string();
    // Starting values for the detection, which gets them by address. Only its result is used here;
    // a drill file's format comes from the drill reader.
    char notation = 'A', units = 'E', zeros = 'L';
    int32_t integer_digits = 2, decimal_digits = 4;
    if (gerber_detect_(path.c_str(), &notation, &units, &zeros, &integer_digits, &decimal_digits) ==
        file_kind_drill) {
        DrillFormatInfo format;
        drill_detect_(path.c_str(), &format);
        DrillReadOptions options;
        options.mode = format.mode;
        options.units = format.units;
        options.zero_suppression = format.zero_suppression;
        options.integer_digits = format.integer_digits;
        options.decimal_digits = format.decimal_digits;
        options.layer_kind = layer_kind_drill;
        options.draw_flag = 1;
        return read_(work, path.c_str(), nullptr, type_drill, &options);
    }
    GerberReadOptions options;
    options.layer_kind = gerber_kind ? gerber_kind : layer_kind_gerber;
    options.draw_flag = 1;
    return read_(work, path.c_str(), nullptr, type_gerber, &options);
}

const built_boardcore& built_library() {
    // Built on the first call and kept until the process ends, so documents can still be destroyed
    // through it.
    static const built_boardcore library;
    return library;
}

built_document::built_document(int32_t width, int32_t height) {
    if (!built_library().ok()) return;
    int32_t out = -1;
    handle_ = built_library().entry<boardcore_export::_ssgetWorkO2>()(width, height, &out, nullptr, 1);
}

built_document::~built_document() {
    if (handle_) built_library().entry<boardcore_export::_destroyObj>()(handle_);
}

}  // namespace dova::test
