#pragma once

#include <cstdint>
#include <memory>

#include "cad_convert.h"
#include "cad_transform.h"
#include "common/plugin_contract.h"
#include "dx_drawing.h"
#include "round_aperture_cache.h"

// The state of the loaded plug-in and its three operations: read a file and
// emit it, emit the kept drawing again at another scale, end the import.
// One import at a time, on the host's thread.
namespace dova::cad {

class cad_import {
public:
    // The callbacks of the host; a slot left null is never called.
    void set_callbacks(const reader_callbacks& host) { host_ = host; }

    // Reads the file (path in code page 936) into the kept drawing, made
    // when there is none (a second read adds to it), and emits the model
    // space into work. 1 read, 0 not read: then "Error reading file " and the
    // path are written, and what was read stays kept until end(). Also 0
    // when the emission stopped at its entity limit.
    int32_t read(const char* path_cp936, void* work);
    // Emits the kept drawing into work again at |scale| (times 1/25.4 for a
    // millimetre drawing). 1, or 0 when the emission stopped at its entity
    // limit; without a drawing nothing is emitted.
    int32_t read_again(void* work, double scale);
    // Frees the kept drawing. 1 always.
    int32_t end();

    const dx_drawing* drawing() const { return drawing_.get(); }
    // The entities and block placements one pass may send (tests and fuzzing
    // lower it).
    void set_entity_limit(uint64_t limit) { entity_limit_ = limit; }

private:
    void clear_pass();
    bool emit();

    reader_callbacks host_;
    std::unique_ptr<dx_drawing> drawing_;
    cad_transform_stack stack_;
    round_aperture_cache cache_;
    uint64_t entity_limit_ = max_pass_entities;
};

}  // namespace dova::cad
