/*
 * Answers kind and common-field queries for a stored entity and directs later entities into the
 * block just opened.
 */
#include "dxf_document.h"

namespace dova::dxf {

std::string_view entity_kind(const dxf_entity& e) {
    return std::visit(
        [](const auto& r) -> std::string_view {
            if constexpr (std::is_same_v<std::decay_t<decltype(r)>, dxf_other_entity>) return r.kind;
            else return std::decay_t<decltype(r)>::kind;
        },
        e);
}

const dxf_entity_common& entity_common(const dxf_entity& e) {
    return std::visit([](const auto& r) -> const dxf_entity_common& { return r; }, e);
}

void dxf_document_builder::add_block(const dxf_block& b) {
    doc_.blocks.push_back({b, {}});
    // A later push_back may move the blocks, but block_ is set anew right after it.
    block_ = &doc_.blocks.back();
}

}  // namespace dova::dxf
