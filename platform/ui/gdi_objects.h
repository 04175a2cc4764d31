#pragma once

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>

#include "common/gdi/gdi_device.h"

// The drawing objects of the Qt device context: each keeps the request it
// was made from and the Qt form it draws with.
namespace gdi {

using M_USR_GDI_LIB::gdi_handle;
using M_USR_GDI_LIB::gdi_kind;

// 0x00BBGGRR to a Qt colour.
QColor colour_of(uint32_t bgr);

class pen final : public M_USR_GDI_LIB::gdi_object {
public:
    explicit pen(const M_USR_GDI_LIB::pen_desc& d);
    explicit pen(const M_USR_GDI_LIB::ext_pen_desc& d);
    gdi_kind kind() const override { return gdi_kind::pen; }
    const QPen& qt() const { return qt_; }
    bool null() const { return qt_.style() == Qt::NoPen; }

private:
    QPen qt_;
};

class brush final : public M_USR_GDI_LIB::gdi_object {
public:
    explicit brush(const M_USR_GDI_LIB::brush_desc& d);
    gdi_kind kind() const override { return gdi_kind::brush; }
    const QBrush& qt() const { return qt_; }
    bool null() const { return qt_.style() == Qt::NoBrush; }

private:
    QBrush qt_;
};

class font final : public M_USR_GDI_LIB::gdi_object {
public:
    explicit font(const M_USR_GDI_LIB::font_desc& d);
    gdi_kind kind() const override { return gdi_kind::font; }
    const QFont& qt() const { return qt_; }
    // Counter-clockwise turn of the text [degrees].
    double angle() const { return angle_; }

private:
    QFont qt_;
    double angle_ = 0.0;
};

// A bitmap is an image the device draws into while it is selected.
class bitmap final : public M_USR_GDI_LIB::gdi_object {
public:
    explicit bitmap(QImage picture) : image(std::move(picture)) {}
    gdi_kind kind() const override { return gdi_kind::bitmap; }
    QImage image;
};

// An RGB32 bitmap of the size, filled white.
std::shared_ptr<bitmap> make_bitmap(int width, int height);

// The Qt face that stands in for a face the program names: the Windows
// dialog faces become DejaVu Sans, Arial becomes Liberation Sans (same
// metrics); an empty name means the dialog face.
QString face_for(const std::u16string& face);

}  // namespace gdi
