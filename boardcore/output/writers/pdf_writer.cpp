// PDF output: the visible layers on one vector page, each filled in its own
// colour and clear items in white. Each layer's shapes go through polycalc
// and come back as rounds, polygons, lines and rectangles, which map one to
// one onto pdfwriter's calls.
#include "output/writers/pdf_writer.h"

#include <cmath>
#include <vector>

#include "document/bindings/pdfwriter_binding.h"
#include "document/bindings/polycalc_binding.h"
#include "document/reading/host_progress.h"
#include "document/work/pcb_work.h"
#include "output/calc_list_handle.h"
#include "output/calc_primitive.h"
#include "output/calc_shape_adders.h"

namespace dova::boardcore {

namespace {

// Shorter sides count as no board [in].
constexpr double min_board_side = 1e-6;
// The share of the export's progress that drawing the layers stands for;
// pdfwriter's save, which takes no callback, has the rest.
constexpr int32_t drawn_percent = 90;

bool polycalc_can_draw() {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    return pc.create && pc.destroy && pc.set_tag && pc.rewind && pc.read_reduced;
}

void set_colour(const pdf_context& c, uint32_t colour) {
    pdfwriter_entries().setcolor(c.document, static_cast<float>((colour & 0xff) / 255.0),
                                 static_cast<float>(((colour >> 8) & 0xff) / 255.0),
                                 static_cast<float>(((colour >> 16) & 0xff) / 255.0));
}

float f(double v) { return static_cast<float>(v); }

}  // namespace

bool pdf_draw_outline(const Tbase_shapeEx& outline, pdf_context& context, int32_t from, int32_t to) {
    if (!polycalc_can_draw()) return false;
    const polycalc_table& pc = polycalc();
    const pdfwriter_table& pdf = pdfwriter_entries();
    const calc_list_handle list(pc);
    if (!list.get()) return false;
    const std::vector<int32_t>& tags = outline.tags();
    const auto n = static_cast<size_t>(outline.size());
    for (int32_t i = 0; i < outline.size(); ++i) {
        if (!report_host_pass(static_cast<size_t>(i), n, from, to)) return false;
        const bool clear = static_cast<size_t>(i) < tags.size() && tags[static_cast<size_t>(i)] < 0;
        pc.set_tag(list.get(), clear ? -(i + 1) : i + 1);
        add_shape_to_calc_for_drawing(list.get(), outline.at(i));
    }
    constexpr uint32_t white = 0xffffff;
    const double s = context.scale;
    std::vector<float> xy;
    pc.rewind(list.get());
    for (calc_primitive prim; read_calc_primitive(pc.read_reduced, list.get(), prim);) {
        const auto& [kind, a, b, va, vb, tag, count, data] = prim;
        set_colour(context, tag >= 0 ? static_cast<uint32_t>(context.colour) : white);
        xy.clear();
        switch (kind) {
        case polycalc_api::read_round:
            pdf.round(context.document, f(a.x * s), f(a.y * s), f(va / 2 * s));
            break;
        case polycalc_api::read_polygon:
            if (!data || count < 3) break;
            for (const geo_point& p : std::span(static_cast<const geo_point*>(data), static_cast<size_t>(count)))
                xy.insert(xy.end(), {f(p.x), f(p.y)});
            context.polygon(xy.data(), static_cast<int32_t>(xy.size()));
            break;
        case polycalc_api::read_line:
            context.line(f(a.x), f(a.y), f(b.x), f(b.y), f(va));
            break;
        case polycalc_api::read_rect:
            xy = {f(a.x), f(a.y), f(a.x), f(b.y), f(b.x), f(b.y), f(b.x), f(a.y), f(a.x), f(a.y)};
            context.polygon(xy.data(), static_cast<int32_t>(xy.size()));
            break;
        default:
            break;
        }
    }
    return true;
}

int32_t pcb_work::write_pdf(const char* path, double scale) {
    if (!path || !std::isfinite(scale) || scale <= 0) return 0;
    const geo_rect box = get_visible_extents();
    double w = box.x2 - box.x1, h = box.y2 - box.y1;
    if (!(w >= min_board_side && h >= min_board_side) || !std::isfinite(w) || !std::isfinite(h)) return 0;
    w += pdf_page_margin;
    h += pdf_page_margin;
    if (w * scale < pdf_page_min_side || h * scale < pdf_page_min_side) return 0;
    if (w * scale > pdf_page_max_side || h * scale > pdf_page_max_side)
        scale = w * scale > h * scale ? pdf_page_scaled_side / w : pdf_page_scaled_side / h;
    if (!bind_pdfwriter() || !polycalc_can_draw()) return 0;
    const pdfwriter_table& pdf = pdfwriter_entries();
    pdf_context context;
    context.scale = scale;
    context.document = pdf.create(f(w * scale), f(h * scale));
    if (!context.document) return 0;
    const geo_point offset{pdf_page_inset - box.x1, pdf_page_inset - box.y1};
    std::vector<gbr_layer*> list;
    list_layers_for_draw(list);
    // Layer by layer the host sees the page fill and may stop it until the
    // document is saved; a stop ends it unsaved (save with no path only
    // frees it), so an earlier file stays as it was. pdfwriter replaces the
    // file whole.
    const auto end_unsaved = [&] {
        pdf.save(context.document, "");
        return 0;
    };
    const size_t n = list.size();
    for (size_t k = 0; k < n; ++k) {
        const auto from = static_cast<int32_t>(drawn_percent * k / n);
        const auto to = static_cast<int32_t>(drawn_percent * (k + 1) / n);
        if (!report_host_progress_growing(from)) return end_unsaved();
        gbr_layer* l = list[k];
        Tbase_shapeEx outline;
        l->get_outline(outline);
        outline.move_by(offset);
        context.colour = static_cast<int32_t>(l->colour);
        set_colour(context, l->colour);
        if (!pdf_draw_outline(outline, context, from, to) && host_asked_to_stop()) return end_unsaved();
    }
    if (!report_host_progress_growing(drawn_percent)) return end_unsaved();
    const int32_t saved = pdf.save(context.document, path) == 1 ? 1 : 0;
    // The file is whole by now: a stop answered here is too late to matter.
    if (saved) report_host_progress_growing(100);
    return saved;
}

}  // namespace dova::boardcore
