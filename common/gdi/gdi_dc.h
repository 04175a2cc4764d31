#pragma once

#include <cstdint>

#include "gdi_device.h"

namespace M_USR_GDI_LIB {

// Temporary selections into a device: remembers the object each first
// selection of a kind replaced, and whether the object now selected is its
// own (made here) or the caller's, so that restoring puts the device back as
// it was and deletes only what this wrapper made. The device itself is the
// caller's and outlives the wrapper.
//
// Every operation gives 1 on success and 0 on failure.
class CGdiDC {
public:
    explicit CGdiDC(gdi_device& device) : device_(device) {}
    virtual ~CGdiDC();
    CGdiDC(const CGdiDC&) = delete;
    CGdiDC& operator=(const CGdiDC&) = delete;

    virtual int SetPen(int32_t style, int32_t width, uint32_t colour);
    virtual int SetExtPen(uint32_t pen_style, uint32_t width, uint32_t brush_colour, uint32_t brush_style,
                          uint32_t hatch, uint32_t style_count, const uint32_t* styles);
    virtual int SetBrushIndirect(const brush_desc& brush);
    virtual int SetSolidBrush(uint32_t colour);
    virtual int SetFontIndirect(const font_desc& font);
    virtual int SetFont(int32_t height, int32_t width, int32_t escapement, int32_t orientation, int32_t weight,
                        uint8_t italic, uint8_t underline, uint8_t strike_out, uint8_t char_set,
                        uint8_t out_precision, uint8_t clip_precision, uint8_t quality, uint8_t pitch_and_family,
                        const char16_t* face);
    // Selects an object the caller keeps: pen, brush, font or bitmap.
    virtual int SelectHandle(const gdi_handle& object);
    // Selects a stock object: 0-5 and 18 brushes, 6, 7 and 19 pens, 10-14,
    // 16 and 17 fonts; any other index changes nothing.
    virtual int SelectStock(int index);
    // Pen, font, brush and bitmap, in this order.
    virtual int RestoreAll();
    virtual int RestorePen();
    virtual int RestoreFont();
    virtual int RestoreBrush();
    virtual int RestoreBitmap();

private:
    static constexpr int kinds = 4;
    struct slot {
        bool own = false;   // the object now selected was made here
        gdi_handle saved;   // what the first selection replaced; null when none
    };

    static int slot_of(gdi_kind kind);
    // Selects into the slot of the object's kind; own: made here.
    int put(const gdi_handle& object, bool own);
    int restore(gdi_kind kind);

    gdi_device& device_;
    slot slots_[kinds];
};

}  // namespace M_USR_GDI_LIB
