// The host's parameter record of a layer.
#include "model/gbr_layer.h"

namespace dova::boardcore {

void gbr_layer::get_params(layer_para_ex& out) const {
    out.visible = visible ? 1 : 0;
    out.name = name.c_str();
    out.colour = colour;
    out.colour2 = colour2;
    out.kind = static_cast<int32_t>(kind);
    out.sub_kind = static_cast<int32_t>(sub_kind);
    out.span_first = span_first;
    out.span_last = span_last;
    out.host_cleared = 0;
    out.extra_param = extra_param;
    out.reserved_int = reserved_int;
    out.label = label.c_str();
    out.editable = editable;
    out.item_count = item_count();
}

void gbr_layer::set_params(layer_para_ex& record) {
    visible = record.visible != 0 ? 1 : 0;
    // A record handed back as the getter filled it points at our own
    // buffers: name and label stay as they are. A null pointer from the
    // host keeps them too.
    if (record.name && record.name != name.c_str()) layer_name_assign(name, record.name);
    if (record.label && record.label != label.c_str()) label = std::string(record.label);
    colour = record.colour;
    colour2 = record.colour2;
    kind = static_cast<uint32_t>(record.kind);
    sub_kind = static_cast<uint32_t>(record.sub_kind);
    // The span is set through the document's drill-span paths only.
    span_first = layer_span_first;
    span_last = layer_span_last;
    extra_param = record.extra_param;
    record.reserved_int = reserved_int;
}

}  // namespace dova::boardcore
