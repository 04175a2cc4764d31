#pragma once

#include <hpdf.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace dova::pdfwriter {

// libharu's status codes: 0 is success, anything else an error number.
using pdf_status = uint32_t;
inline constexpr pdf_status pdf_ok = HPDF_OK;

// A one-page PDF canvas over libharu. Coordinates and sizes are PDF points
// as the caller scaled them; nothing is transformed here.
//
// Any error that libharu reports, and any value it cannot take (a colour
// outside 0 to 1, a negative width, a coordinate that is not finite), fails
// the document for good: the error number and the message are kept, every
// later call returns failure without reaching libharu again, and save()
// writes nothing. A page that silently lacks a figure would otherwise be
// saved as if it were complete.
//
// The error state is the document's own, so documents on different
// threads do not disturb each other; one document is used by one thread.
class pdf_document {
public:
    // A document with one page of the size [pt], its border stroked in
    // black with hairlines and solid lines set. Null when libharu cannot
    // make the document or refuses the size (each side 3 to 14400 points);
    // the message has then been printed on standard output.
    static std::unique_ptr<pdf_document> create(float width, float height);

    ~pdf_document();
    pdf_document(const pdf_document&) = delete;
    pdf_document& operator=(const pdf_document&) = delete;

    // Stroke and fill colour (each component 0 to 1), kept for the figures
    // that follow; line width back to a hairline. pdf_ok, or the error number.
    pdf_status set_color(float red, float green, float blue);

    // Each figure is one complete path, painted at once; true when drawn.
    // A solid line of the width [pt] with round caps (0: the thinnest line
    // the viewer can show).
    bool line(float x1, float y1, float x2, float y2, float width);
    // A filled disc.
    bool round(float x, float y, float radius);
    // A polygon filled by the non-zero winding rule, from the pairs x0, y0,
    // x1, y1, ... and closed back to the first point. An odd last value has
    // no partner and is left out; fewer than one pair draws nothing (false).
    bool poly(std::span<const float> xy);

    // Writes the document to a temporary file beside the target that then
    // replaces it, so a failed save leaves any earlier file as it was. False
    // when the document has failed or the file could not be written whole.
    bool save(const std::filesystem::path& target);

    bool failed() const { return error_no_ != pdf_ok; }
    pdf_status error_no() const { return error_no_; }

private:
    pdf_document() = default;

    static void on_libharu_error(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data) noexcept;
    void fail(pdf_status error_no, pdf_status detail_no);
    // True when the libharu step succeeded and the document is still sound.
    bool step(HPDF_STATUS status);
    bool write_stream_to(const std::filesystem::path& target);

    HPDF_Doc doc_ = nullptr;
    HPDF_Page page_ = nullptr;
    pdf_status error_no_ = pdf_ok;
};

}  // namespace dova::pdfwriter
