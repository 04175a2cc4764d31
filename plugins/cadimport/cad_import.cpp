#include "cad_import.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "cad_convert.h"
#include "dx_iface.h"
#include "fs/fs.h"
#include "unit_rule.h"

namespace dova::cad {

void cad_import::clear_pass() {
    stack_.clear();
    cache_.clear();
}

// The model space over the unit record the caller pushed; then the layers are
// opened anew by the next pass and the per-pass state is gone.
bool cad_import::emit() {
    cad_pass pass(host_, *drawing_, stack_, cache_, entity_limit_);
    const bool whole = convert_model_space(pass);
    drawing_->forget_host_layers();
    clear_pass();
    return whole;
}

int32_t cad_import::read(const char* path_cp936, void* work) {
    clear_pass();
    if (!drawing_) drawing_ = std::make_unique<dx_drawing>();
    drawing_->host_context = work;
    const char* shown = path_cp936 ? path_cp936 : "";
    if (!path_cp936 || !dx_iface::import_file(platform::path_from_gbk(path_cp936), *drawing_)) {
        std::fputs("Error reading file ", stdout);
        std::fwrite(shown, 1, std::strlen(shown), stdout);
        std::fputs("\n", stdout);
        std::fflush(stdout);
        return 0;
    }
    // Inch drawings need no record: the host takes inches.
    if (drawing_in_millimetres(drawing_->header)) stack_.push({0.0, 0.0, 0.0, inch_per_mm, inch_per_mm});
    return emit() ? 1 : 0;
}

int32_t cad_import::read_again(void* work, double scale) {
    clear_pass();
    if (!drawing_) return 1;
    drawing_->host_context = work;
    const double magnitude = std::abs(scale) * drawing_unit_scale(drawing_->header);
    stack_.push({0.0, 0.0, 0.0, magnitude, magnitude});
    return emit() ? 1 : 0;
}

int32_t cad_import::end() {
    clear_pass();
    drawing_.reset();
    return 1;
}

}  // namespace dova::cad
