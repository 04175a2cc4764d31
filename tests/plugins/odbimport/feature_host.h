#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fake_host.h"
#include "odb_state.h"
#include "odb_user_symbol.h"

namespace dova::odb {

// The recording host as an ODB++ read meets it (apertures keep the numbers
// the plug-in chose), with its callbacks taken from the reader table as
// _RBK_NW1 takes them. The recording host gives a surface no sub-layer of
// its own, so here slot 1 makes each one a host layer named after its
// layer with "_+" and a count ("TOP_+1"), which tests can tell apart.
struct feature_host {
    test::fake_host host;
    odb_module_state state;
    odb_user_symbol_library library;

    feature_host();
    ~feature_host();
    feature_host(const feature_host&) = delete;
    feature_host& operator=(const feature_host&) = delete;

    // Reads bytes as the features file of layer.
    void read(const std::string& layer, std::string_view bytes);
    // The items on the host layer named name.
    std::vector<test::host_item> items_on(std::string_view name) const;
    // Host layers whose name starts with "<layer>_+".
    int surface_layers(std::string_view layer) const;

    // When true, slot 1 refuses the sub-layers of surfaces.
    static bool refuse_surfaces;
};

}  // namespace dova::odb
