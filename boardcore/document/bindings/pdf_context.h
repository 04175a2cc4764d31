#pragma once

#include <cstdint>

namespace dova::boardcore {

// The board's PDF writer's drawing context: a pdfwriter document, the
// colour last set, and the scale [page units per inch] applied to every
// coordinate and width [in] before they reach pdfwriter. Draws through pdfwriter_entries(); a context
// without document, or before pdfwriter is bound, draws nothing.
struct pdf_context {
    // Lines thinner than this [page units] would vanish on paper and screen.
    static constexpr double min_line_width = 0.1;

    void* document = nullptr;  // from pdfwriter's create; not owned
    int32_t colour = -1;  // 0x00BBGGRR; -1 before the first layer
    double scale = 1.0;

    // A line of the width, both in inches; the scaled width is at least
    // min_line_width. Products are formed in double, handed over as float.
    void line(float x1, float y1, float x2, float y2, float width) const;
    // A filled polygon of count floats (two per point). The caller's array
    // is scaled in place and handed over as it then stands.
    void polygon(float* xy, int32_t count) const;
};

}  // namespace dova::boardcore
