// Flat entries of glyphscan: the path converted, the file read, the answer
// kept for the caller.
#include "common/dova_export.h"
#include "common/glyphscan_api.h"
#include "fs/fs.h"
#include "recognise.h"

DOVA_EXPORT int32_t _glyphscanass() noexcept { return 0; }

DOVA_EXPORT const char* _glyphscanassfile(const char* path) noexcept {
    // The caller reads the answer until its next call.
    static char answer[2] = {};
    answer[0] = 0;
    if (!path) return answer;
    try {
        answer[0] = glyphscan::recognise_file(dova::platform::path_from_gbk(path));
    } catch (...) {
        answer[0] = 0;
    }
    return answer;
}
