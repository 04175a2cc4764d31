#pragma once

#include <filesystem>

#include "dx_drawing.h"
#include "dxf_interface.h"

// Fills a dx_drawing while the reader parses one file: table entries and
// blocks are appended, entities go to the block being defined or to the
// model space. Made for one read.
namespace dova::cad {

class dx_iface : public dxf::dxf_interface {
public:
    explicit dx_iface(dx_drawing& drawing) : drawing_(drawing), block_(&drawing.model_space()) {}

    // Reads the file into the drawing by the extension of its file name (any
    // case): "dxf" is read, "dwg" is not (false), any other extension writes
    // "file extension can be dxf or dwg" and fails. What was read before a
    // failure stays in the drawing.
    static bool import_file(const std::filesystem::path& path, dx_drawing& drawing);

    void add_header(const dxf::dxf_header& h) override { drawing_.header = h; }
    void add_layer(const dxf::dxf_layer& l) override { drawing_.add_layer(l); }
    void add_line_type(const dxf::dxf_line_type& t) override { drawing_.add_line_type(t); }
    void add_block(const dxf::dxf_block& b) override { block_ = &drawing_.add_block(b); }
    void end_block() override { block_ = &drawing_.model_space(); }

    void add_point(const dxf::dxf_point_entity& e) override { keep(e); }
    void add_line(const dxf::dxf_line& e) override { keep(e); }
    void add_ray(const dxf::dxf_ray& e) override { keep(e); }
    void add_xline(const dxf::dxf_xline& e) override { keep(e); }
    void add_arc(const dxf::dxf_arc& e) override { keep(e); }
    void add_circle(const dxf::dxf_circle& e) override { keep(e); }
    void add_ellipse(const dxf::dxf_ellipse& e) override { keep(e); }
    void add_lwpolyline(const dxf::dxf_lwpolyline& e) override { keep(e); }
    void add_polyline(const dxf::dxf_polyline& e) override { keep(e); }
    void add_spline(const dxf::dxf_spline& e) override { keep(e); }
    void add_insert(const dxf::dxf_insert& e) override { keep(e); }
    void add_trace(const dxf::dxf_trace& e) override { keep(e); }
    void add_3dface(const dxf::dxf_3dface& e) override { keep(e); }
    void add_solid(const dxf::dxf_solid& e) override { keep(e); }
    void add_mtext(const dxf::dxf_mtext& e) override { keep(e); }
    void add_text(const dxf::dxf_text& e) override { keep(e); }
    void add_hatch(const dxf::dxf_hatch& e) override { keep(e); }
    void add_other(const dxf::dxf_other_entity& e) override { keep(e); }

private:
    template <class T>
    void keep(const T& e) {
        block_->entities.emplace_back(std::in_place_type<T>, e);
    }

    dx_drawing& drawing_;
    dx_ifaceBlock* block_;  // the block being defined, or the model space
};

}  // namespace dova::cad
