#pragma once

// The view grid of a document, for the one shell that cannot see
// boardpaint's declarations: boardpaint's grid entry has the same C name
// as boardcore's export.

namespace dova::boardcore {

// Draws the grid of x and y spacing [in] in colour -1 over the document's
// view; nothing for a null document or one without draw object.
void draw_view_grid(void* work, double sx, double sy) noexcept;

}  // namespace dova::boardcore
