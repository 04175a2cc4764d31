#pragma once

#include <string_view>
#include <deque>
#include <variant>
#include <vector>

#include "dxf_interface.h"

// A drawing kept whole: what a dxf_interface receives, stored in file order.
// For callers that want the drawing after the read rather than during it
// (tests, tools); the importer's own store may keep less.
namespace dova::dxf {

using dxf_entity = std::variant<dxf_point_entity, dxf_line, dxf_ray, dxf_xline, dxf_arc, dxf_circle, dxf_ellipse,
                                dxf_lwpolyline, dxf_polyline, dxf_spline, dxf_insert, dxf_trace, dxf_3dface,
                                dxf_solid, dxf_mtext, dxf_text, dxf_hatch, dxf_other_entity>;

// "LINE", "CIRCLE", ...: the name of the record's group 0.
std::string_view entity_kind(const dxf_entity& e);
const dxf_entity_common& entity_common(const dxf_entity& e);

struct dxf_block_content {
    dxf_block block;
    std::deque<dxf_entity> entities;
};

struct dxf_document {
    dxf_header header;
    std::vector<dxf_layer> layers;
    std::vector<dxf_block_content> blocks;
    std::deque<dxf_entity> entities;  // the ENTITIES section
};

// Fills a dxf_document as the reader calls it.
class dxf_document_builder : public dxf_interface {
public:
    explicit dxf_document_builder(dxf_document& doc) : doc_(doc) {}

    void add_header(const dxf_header& h) override { doc_.header = h; }
    void add_layer(const dxf_layer& l) override { doc_.layers.push_back(l); }
    void add_block(const dxf_block& b) override;
    void end_block() override { block_ = nullptr; }

    void add_point(const dxf_point_entity& e) override { keep(e); }
    void add_line(const dxf_line& e) override { keep(e); }
    void add_ray(const dxf_ray& e) override { keep(e); }
    void add_xline(const dxf_xline& e) override { keep(e); }
    void add_arc(const dxf_arc& e) override { keep(e); }
    void add_circle(const dxf_circle& e) override { keep(e); }
    void add_ellipse(const dxf_ellipse& e) override { keep(e); }
    void add_lwpolyline(const dxf_lwpolyline& e) override { keep(e); }
    void add_polyline(const dxf_polyline& e) override { keep(e); }
    void add_spline(const dxf_spline& e) override { keep(e); }
    void add_insert(const dxf_insert& e) override { keep(e); }
    void add_trace(const dxf_trace& e) override { keep(e); }
    void add_3dface(const dxf_3dface& e) override { keep(e); }
    void add_solid(const dxf_solid& e) override { keep(e); }
    void add_mtext(const dxf_mtext& e) override { keep(e); }
    void add_text(const dxf_text& e) override { keep(e); }
    void add_hatch(const dxf_hatch& e) override { keep(e); }
    void add_other(const dxf_other_entity& e) override { keep(e); }

private:
    template <class T>
    void keep(const T& e) {
        (block_ ? block_->entities : doc_.entities).emplace_back(std::in_place_type<T>, e);
    }

    dxf_document& doc_;
    dxf_block_content* block_ = nullptr;
};

}  // namespace dova::dxf
