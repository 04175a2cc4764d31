#pragma once

#include <vector>

#include "fake_host.h"
#include "odb_state.h"

namespace dova::odb {

// The recording host with one layer open, and a module state that took its
// callbacks from the host's reader table, as _RBK_NW1 does, with that
// layer current: the start of an ODB++ read (numbers from 10, each kept as
// the plug-in chose it).
struct symbol_host {
    test::fake_host host;
    odb_module_state state;

    symbol_host() {
        host.keep_numbers = true;
        const std::vector<void*> table = host.table();
        state.host = odb_callbacks_from_table(table.data());
        state.odb_current_sublayer = state.host.open_layer(host.work(), "top", 0);
    }
};

}  // namespace dova::odb
