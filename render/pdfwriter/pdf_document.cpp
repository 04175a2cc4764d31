#include "pdf_document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "fs/fs.h"

namespace dova::pdfwriter {

namespace {

bool all_finite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Bytes moved at a time from libharu's in-memory stream to the file [bytes].
constexpr std::size_t save_chunk = 64 * 1024;

}  // namespace

std::unique_ptr<pdf_document> pdf_document::create(float width, float height) {
    std::unique_ptr<pdf_document> d(new pdf_document);
    // libharu's own range check lets a NaN through into the page dictionary.
    if (!all_finite({width, height})) {
        d->fail(HPDF_PAGE_INVALID_SIZE, 0);
        return nullptr;
    }
    d->doc_ = HPDF_New(&on_libharu_error, d.get());
    if (!d->doc_) {
        std::fputs("error: cannot create PdfDoc object\n", stdout);
        std::fflush(stdout);
        return nullptr;
    }
    d->page_ = HPDF_AddPage(d->doc_);
    if (!d->page_ && !d->failed()) d->fail(HPDF_GetError(d->doc_), 0);
    if (d->failed()) return nullptr;

    // libharu checks each side on its own and reports 3 to 14400 points.
    const bool sized = d->step(HPDF_Page_SetWidth(d->page_, width)) &&
                       d->step(HPDF_Page_SetHeight(d->page_, height));
    if (!sized) return nullptr;

    // The border, one point inside the page size that libharu holds.
    const float border_w = HPDF_Page_GetWidth(d->page_) - 1;
    const float border_h = HPDF_Page_GetHeight(d->page_) - 1;
    const bool ready = d->step(HPDF_Page_SetLineWidth(d->page_, 0)) &&
                       d->step(HPDF_Page_Rectangle(d->page_, 0, 0, border_w, border_h)) &&
                       d->step(HPDF_Page_Stroke(d->page_)) &&
                       d->step(HPDF_Page_SetDash(d->page_, nullptr, 0, 0));
    if (!ready) return nullptr;
    return d;
}

pdf_document::~pdf_document() {
    if (doc_) HPDF_Free(doc_);
}

void pdf_document::on_libharu_error(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data) noexcept {
    // Returning lets the libharu call end with the error as its status;
    // the document is failed from here on.
    static_cast<pdf_document*>(user_data)->fail(static_cast<pdf_status>(error_no),
                                               static_cast<pdf_status>(detail_no));
}

void pdf_document::fail(pdf_status error_no, pdf_status detail_no) {
    std::printf("ERROR: error_no=%04X, detail_no=%u\n", static_cast<unsigned>(error_no),
                static_cast<unsigned>(detail_no));
    std::fflush(stdout);
    // The first error is the cause; later ones follow from it.
    if (!failed()) error_no_ = error_no == pdf_ok ? HPDF_INVALID_OPERATION : error_no;
}

bool pdf_document::step(HPDF_STATUS status) {
    if (status != HPDF_OK && !failed()) fail(static_cast<pdf_status>(status), 0);
    return !failed();
}

pdf_status pdf_document::set_color(float red, float green, float blue) {
    if (failed()) return error_no_;
    // libharu refuses components outside 0 to 1, but a NaN passes its check.
    if (!all_finite({red, green, blue})) {
        fail(HPDF_PAGE_OUT_OF_RANGE, 0);
        return error_no_;
    }
    if (step(HPDF_Page_SetRGBStroke(page_, red, green, blue)) &&
        step(HPDF_Page_SetRGBFill(page_, red, green, blue)))
        step(HPDF_Page_SetLineWidth(page_, 0));
    return error_no_;
}

bool pdf_document::line(float x1, float y1, float x2, float y2, float width) {
    if (failed()) return false;
    if (!all_finite({x1, y1, x2, y2, width})) {
        fail(HPDF_PAGE_OUT_OF_RANGE, 0);
        return false;
    }
    return step(HPDF_Page_SetDash(page_, nullptr, 0, 0)) &&
           step(HPDF_Page_SetLineWidth(page_, width)) &&
           step(HPDF_Page_SetLineCap(page_, HPDF_ROUND_END)) &&
           step(HPDF_Page_MoveTo(page_, x1, y1)) &&
           step(HPDF_Page_LineTo(page_, x2, y2)) &&
           step(HPDF_Page_Stroke(page_));
}

bool pdf_document::round(float x, float y, float radius) {
    if (failed()) return false;
    if (!all_finite({x, y, radius})) {
        fail(HPDF_PAGE_OUT_OF_RANGE, 0);
        return false;
    }
    // Only the width is set: cap and dash stay as earlier figures left them.
    return step(HPDF_Page_SetLineWidth(page_, 0)) &&
           step(HPDF_Page_Circle(page_, x, y, radius)) &&
           step(HPDF_Page_Fill(page_));
}

bool pdf_document::poly(std::span<const float> xy) {
    if (failed()) return false;
    const std::size_t pairs = xy.size() / 2;
    if (pairs == 0) return false;
    if (!std::all_of(xy.begin(), xy.begin() + 2 * pairs, [](float v) { return std::isfinite(v); })) {
        fail(HPDF_PAGE_OUT_OF_RANGE, 0);
        return false;
    }
    bool ok = step(HPDF_Page_SetDash(page_, nullptr, 0, 0)) &&
              step(HPDF_Page_SetLineWidth(page_, 0)) &&
              step(HPDF_Page_SetLineCap(page_, HPDF_ROUND_END)) &&
              step(HPDF_Page_MoveTo(page_, xy[0], xy[1]));
    for (std::size_t i = 1; ok && i < pairs; ++i)
        ok = step(HPDF_Page_LineTo(page_, xy[2 * i], xy[2 * i + 1]));
    return ok && step(HPDF_Page_LineTo(page_, xy[0], xy[1])) && step(HPDF_Page_Fill(page_));
}

bool pdf_document::save(const std::filesystem::path& target) {
    if (failed() || target.empty()) return false;
    // libharu writes into its own memory stream, which is then copied into
    // a checked temporary file: its file writer ignores a failed close.
    if (!step(HPDF_SaveToStream(doc_))) return false;
    return write_stream_to(target);
}

bool pdf_document::write_stream_to(const std::filesystem::path& target) {
    platform::atomic_file out(target);
    if (!out.ok()) return false;
    std::vector<HPDF_BYTE> chunk(save_chunk);
    // Reading exactly the stream's size: libharu reports reaching its end
    // as an error.
    HPDF_UINT32 remaining = HPDF_GetStreamSize(doc_);
    while (remaining > 0) {
        HPDF_UINT32 n = std::min<HPDF_UINT32>(remaining, chunk.size());
        if (!step(HPDF_ReadFromStream(doc_, chunk.data(), &n)) || n == 0) return false;
        if (std::fwrite(chunk.data(), 1, n, out.stream()) != n) return false;
        remaining -= n;
    }
    return out.commit();
}

}  // namespace dova::pdfwriter
