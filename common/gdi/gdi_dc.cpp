/*
 * Selects pens, fonts, brushes and bitmaps into a device and later puts back what it held before.
 * The Set methods create an object and pass it to put as owned, while SelectHandle and SelectStock
 * pass one that is never deleted here. Each kind has a slot with the first object displaced and
 * whether the current one is owned; restore, also run by the destructor, reselects that object and
 * empties the slot.
 */
#include "gdi_dc.h"

namespace M_USR_GDI_LIB {

namespace {

gdi_kind stock_kind(int index) {
    if ((index >= 0 && index <= 5) || index == 18) return gdi_kind::brush;
    if (index == 6 || index == 7 || index == 19) return gdi_kind::pen;
    if ((index >= 10 && index <= 14) || index == 16 || index == 17) return gdi_kind::font;
    return gdi_kind::other;
}

}  // namespace

CGdiDC::~CGdiDC() { RestoreAll(); }

int CGdiDC::slot_of(gdi_kind kind) {
    switch (kind) {
    case gdi_kind::pen: return 0;
    case gdi_kind::font: return 1;
    case gdi_kind::brush: return 2;
    case gdi_kind::bitmap: return 3;
    case gdi_kind::other: break;
    }
    return -1;
}

// Returns 0 and leaves the slot as it was when the object is null, as after a failed creation, has
// no slot, or is refused.
int CGdiDC::put(const gdi_handle& object, bool own) {
    if (!object) return 0;
    const int k = slot_of(object->kind());
    if (k < 0) return 0;
    slot& s = slots_[k];
    gdi_handle replaced = device_.select(object);
    if (!replaced) {
        // A device always holds an object of each kind, so nothing replaced
        // means the device refused this one.
        if (own) device_.delete_object(object);
        return 0;
    }
    // Only the first replacement is saved. After SetPen A then SetPen B, saved is still the pen
    // from before A, and A is deleted now that B has displaced it.
    if (!s.saved) {
        s.saved = std::move(replaced);
    } else if (s.own) {
        device_.delete_object(replaced);
    }
    s.own = own;
    return 1;
}

// The kind must have a slot, since slot_of gives -1 for other. Returns 0 when nothing was put
// since the last restore.
int CGdiDC::restore(gdi_kind kind) {
    slot& s = slots_[slot_of(kind)];
    if (!s.saved) return 0;
    const gdi_handle deselected = device_.select(s.saved);
    // Deleted only after the saved object is back, because GDI objects must not be deleted while
    // selected.
    if (s.own && deselected) device_.delete_object(deselected);
    s.own = false;
    s.saved.reset();
    return 1;
}

int CGdiDC::SetPen(int32_t style, int32_t width, uint32_t colour) {
    return put(device_.create_pen({style, width, colour}), true);
}

int CGdiDC::SetExtPen(uint32_t pen_style, uint32_t width, uint32_t brush_colour, uint32_t brush_style,
                      uint32_t hatch, uint32_t style_count, const uint32_t* styles) {
    // The brush record takes style before colour, the reverse of the parameters.
    ext_pen_desc pen{pen_style, width, {brush_style, brush_colour, hatch}, {}};
    if (styles) pen.dashes.assign(styles, styles + style_count);
    return put(device_.create_ext_pen(pen), true);
}

int CGdiDC::SetBrushIndirect(const brush_desc& brush) { return put(device_.create_brush(brush), true); }

int CGdiDC::SetSolidBrush(uint32_t colour) { return SetBrushIndirect({0, colour, 0}); }

int CGdiDC::SetFontIndirect(const font_desc& font) { return put(device_.create_font(font), true); }

int CGdiDC::SetFont(int32_t height, int32_t width, int32_t escapement, int32_t orientation, int32_t weight,
                    uint8_t italic, uint8_t underline, uint8_t strike_out, uint8_t char_set, uint8_t out_precision,
                    uint8_t clip_precision, uint8_t quality, uint8_t pitch_and_family, const char16_t* face) {
    return SetFontIndirect({height, width, escapement, orientation, weight, italic, underline, strike_out, char_set,
                            out_precision, clip_precision, quality, pitch_and_family,
                            face ? std::u16string(face) : std::u16string()});
}

int CGdiDC::SelectHandle(const gdi_handle& object) { return put(object, false); }

int CGdiDC::SelectStock(int index) {
    if (stock_kind(index) == gdi_kind::other) return 0;
    const gdi_handle object = device_.stock_object(index);
    // The device's object must match the expected kind, or it would land in another slot.
    if (!object || object->kind() != stock_kind(index)) return 0;
    return put(object, false);
}

int CGdiDC::RestoreAll() {
    RestorePen();
    RestoreFont();
    RestoreBrush();
    RestoreBitmap();
    return 1;
}

int CGdiDC::RestorePen() { return restore(gdi_kind::pen); }
int CGdiDC::RestoreFont() { return restore(gdi_kind::font); }
int CGdiDC::RestoreBrush() { return restore(gdi_kind::brush); }
int CGdiDC::RestoreBitmap() { return restore(gdi_kind::bitmap); }

}  // namespace M_USR_GDI_LIB
