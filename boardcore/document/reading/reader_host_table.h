#pragma once

#include <array>

#include "common/plugin_contract.h"

namespace dova::boardcore {

// The host's callbacks for reader plug-ins, typed, one member per slot of
// reader_host_table plus host_next_layer (the Gerber reader's registration)
// and host_add_polyline (the DXF reader's). Slot 14 is the progress
// callback given; a null one is replaced by a callback that reports
// nothing, so no slot a plug-in receives is ever null.
//
// The callbacks act on the handles a plug-in passes: `work` is a pcb_work,
// `sub` a gbr_sublayer from slot 1, 16 or host_next_layer, a package one
// from slot 15. Lengths are multiplied by reader_unit_scale in place in the
// caller's values, arrays and records before anything is checked; angles
// are never scaled. A null handle, array or record, or a count below what
// the slot reads, gives the slot's failure result and changes nothing.
reader_callbacks host_callbacks(host_progress_fn progress);

// reader_host_table as _RBK_NW1 takes it: slot n at index n; slots 0, 13,
// 22 and 29 onwards null.
using reader_host_table = std::array<void*, reader_host_table_size>;
reader_host_table make_reader_host_table(host_progress_fn progress);

// The chooser slot 28 calls: the one handed to the most recent ODB++ read,
// kept after it; null until the process's first ODB++ read.
extern host_choose_step_fn host_step_chooser;

}  // namespace dova::boardcore
