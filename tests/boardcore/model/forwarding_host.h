#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/plugin_contract.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_sublayer.h"

namespace dova::test {

// A small reader host for tests and benchmarks: it passes a plug-in's slot
// calls on to an aperture table and the sub-layer adders, so real files
// become real sub-layers. Every layer has its own table; slot 1 with the
// new-sub-layer name adds a sub-layer to the last layer. One host is
// current at a time (the callbacks carry no context), from construction
// to destruction.
struct forwarded_layer {
    std::string name;
    int32_t kind = 0;
    boardcore::gbr_dcode_table table;
    std::vector<std::unique_ptr<boardcore::gbr_sublayer>> sublayers;
};

class forwarding_host {
public:
    forwarding_host();
    ~forwarding_host();
    forwarding_host(const forwarding_host&) = delete;
    forwarding_host& operator=(const forwarding_host&) = delete;

    reader_callbacks callbacks() const;
    void* work() { return this; }

    std::vector<std::unique_ptr<forwarded_layer>> layers;
    int32_t regions_opened = 0;
    int32_t primitives_refused = 0;  // aperture primitives the table would not take
};

}  // namespace dova::test
