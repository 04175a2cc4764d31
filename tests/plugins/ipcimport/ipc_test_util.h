#pragma once

#include <string>

#include "fake_host.h"
#include "ipc_document.h"

namespace dova::test {

// Reads the XML text into the recording host through every table slot.
inline int32_t read_ipc(fake_host& host, const std::string& xml) {
    return ipc::ipc_read_text(xml, host.callbacks(), host.work());
}

// A whole document: the Content children, then an Ecad whose CadHeader has
// the given units and whose CadData holds cad_data.
inline std::string ipc_doc(const std::string& content, const std::string& cad_data,
                           const std::string& header_units = "INCH") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IPC-2581 revision=\"C\"><Content>" + content +
           "</Content><Ecad name=\"d\"><CadHeader units=\"" + header_units + "\"/><CadData>" + cad_data +
           "</CadData></Ecad></IPC-2581>";
}

// One layer "L" and a step with the sets as its layer features.
inline std::string ipc_layer_with(const std::string& sets) {
    return "<Layer name=\"L\"/><Step name=\"s\"><LayerFeature layerRef=\"L\">" + sets + "</LayerFeature></Step>";
}

inline std::string ipc_pad(const std::string& id, double x, double y, const std::string& extra = "") {
    return "<Set><Pad>" + extra + "<Location x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
           "\"/><StandardPrimitiveRef id=\"" + id + "\"/></Pad></Set>";
}

}  // namespace dova::test
