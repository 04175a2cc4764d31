#pragma once

#include "dxf_records.h"

// What the reader calls while it parses, once per header, layer, block and
// entity, in file order. Override what you keep; the rest is ignored.
//
// Order of calls: add_header once after the HEADER section (only when the
// file has one); add_layer per LAYER table entry; per block definition
// add_block, its entities, end_block; the entities of the ENTITIES section
// (model space and paper space alike; see dxf_entity_common::paper_space).
// Entities inside a block definition arrive between add_block and
// end_block. An entity arrives only when it is complete, that is when the
// next group 0 has been read; a read that fails leaves the caller with
// everything delivered before the failure.
//
// The records passed are only valid during the call: copy what you keep.
// Callbacks must not throw, except std::bad_alloc.
namespace dova::dxf {

class dxf_interface {
public:
    virtual ~dxf_interface() = default;

    virtual void add_header(const dxf_header&) {}
    virtual void add_layer(const dxf_layer&) {}
    virtual void add_line_type(const dxf_line_type&) {}
    virtual void add_block(const dxf_block&) {}
    virtual void end_block() {}

    virtual void add_point(const dxf_point_entity&) {}
    virtual void add_line(const dxf_line&) {}
    virtual void add_ray(const dxf_ray&) {}
    virtual void add_xline(const dxf_xline&) {}
    virtual void add_arc(const dxf_arc&) {}
    virtual void add_circle(const dxf_circle&) {}
    virtual void add_ellipse(const dxf_ellipse&) {}
    virtual void add_lwpolyline(const dxf_lwpolyline&) {}
    virtual void add_polyline(const dxf_polyline&) {}
    virtual void add_spline(const dxf_spline&) {}
    virtual void add_insert(const dxf_insert&) {}
    virtual void add_trace(const dxf_trace&) {}
    virtual void add_3dface(const dxf_3dface&) {}
    virtual void add_solid(const dxf_solid&) {}
    virtual void add_mtext(const dxf_mtext&) {}
    virtual void add_text(const dxf_text&) {}
    virtual void add_hatch(const dxf_hatch&) {}
    // DIMENSION, LEADER, VIEWPORT, IMAGE and every kind not listed above
    // (ATTRIB and SEQEND records that belong to an INSERT are not entities).
    virtual void add_other(const dxf_other_entity&) {}
};

}  // namespace dova::dxf
