/*
 * Prints through a QPainter on printers that come from a module loaded at first use. The open
 * functions fetch the module, take a printer from it and hand it to a device that owns it; without
 * the module they give null. A job calls start_doc, start_page before each page, the drawing calls
 * and then end_doc. Pen, brush and text settings are held in the device and reach the painter only
 * when something is drawn, so they may be set before a document starts.
 */
#include "ui/print_device.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "dynlib/dynlib.h"
#include "ui/gdi_objects.h"
#include "ui/print_support.h"
#include "ui/seams.h"

namespace ui {

namespace {

// Red is the low byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored.
QColor colour_of_bgr(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The size a printer's own font has before a job chooses one [points].
constexpr int default_font_pt = 10;

using print_support::printer;

// The module that links Qt Print Support, loaded at the first print and kept
// to the end (its printers' code must outlive every printer). Null when it
// cannot be loaded; the reason goes to standard error once.
print_support::module* support() {
    static print_support::module* loaded = nullptr;
    static std::once_flag once;
    // The load is tried once per process: after a failure, later calls give null without another
    // try.
    std::call_once(once, [] {
        dova::platform::dynamic_library library;
        using entry = print_support::module* (*)();
        // The lookup goes by name and cannot check the signature, so this type has to match the
        // module's entry.
        entry get = nullptr;
        const dova::platform::entry_binding table[] = {dova::platform::bind_slot("dova_print_support", get)};
        // The library object is local to this lambda, so the module must be pinned before its
        // entry is used; a failed pin counts as a failed load.
        if (dova::platform::load_and_bind(library, "printsupport.so", table) != dova::platform::bind_ok ||
            !library.pin()) {
            std::fprintf(stderr, "error dlopen - printsupport.so %s\n", library.error().c_str());
            return;
        }
        loaded = get();
    });
    return loaded;
}

// Draws on a printer of the module. QPainter::begin starts the document and
// its first page, new_page() each further page, end() ends the document.
class qt_print_device final : public print_device {
public:
    explicit qt_print_device(std::unique_ptr<printer> printer, bool remove_on_abort = false)
        : printer_(std::move(printer)), remove_on_abort_(remove_on_abort) {
        M_USR_GDI_LIB::font_desc f;
        f.face = u"Arial";
        // At 600 dots per inch this is 600 * 10 / 72 = 83 dots, set as -83. The maximum keeps a
        // resolution below 8 from giving height 0. The argument is already moved from, hence
        // printer_.
        f.height = -std::max(1, printer_->resolution() * default_font_pt / 72);
        set_font(f);
    }
    // A document still open when the device goes is given up, not printed half done. After a
    // successful end_doc the painter is inactive and nothing happens here.
    ~qt_print_device() override {
        if (painter_.isActive()) abort_doc();
    }

    print_metrics metrics() const override {
        const int dpi = printer_->resolution();
        const QRect paper = printer_->printable_pixels();
        return {paper.width(), paper.height(), dpi, dpi};
    }

    // Refused while a document is open. The name is set before begin(), which already starts the
    // document.
    bool start_doc(std::u16string_view name) override {
        if (painter_.isActive()) return false;
        printer_->set_doc_name(QString::fromStdU16String(std::u16string(name)));
        if (!painter_.begin(printer_->device())) return false;
        first_page_ = true;
        return true;
    }
    bool start_page() override {
        if (!painter_.isActive()) return false;
        // begin() has opened page one, so the first call only clears the flag; a new_page() here
        // would leave a blank sheet in front. Three start_page calls make two new_page calls.
        if (first_page_) {
            first_page_ = false;
            return true;
        }
        return printer_->new_page();
    }
    // Nothing is closed here: the page ends with the next new_page() or with the painter's end().
    bool end_page() override { return painter_.isActive(); }
    bool end_doc() override { return painter_.isActive() && painter_.end(); }
    void abort_doc() override {
        if (!painter_.isActive()) return;
        // The abort comes before end(), which would otherwise complete the document. The file is
        // removed last, when the painter has finished with it.
        printer_->abort();
        painter_.end();
        if (remove_on_abort_) QFile::remove(printer_->output_file_name());
    }

    print_pen pen() const override { return pen_; }
    void set_pen(const print_pen& pen) override { pen_ = pen; }
    uint32_t brush() const override { return brush_; }
    void set_brush(uint32_t colour) override { brush_ = colour; }
    void set_text_colour(uint32_t colour) override { text_colour_ = colour; }
    bool set_transparent_text(bool transparent) override {
        const bool was = transparent_;
        transparent_ = transparent;
        return was;
    }
    M_USR_GDI_LIB::font_desc font() const override { return font_desc_; }
    // The request is kept for font() to give back unchanged, and its Qt form is made once for
    // drawing and measuring. The angle is kept apart because a QFont carries no rotation.
    void set_font(const M_USR_GDI_LIB::font_desc& font) override {
        font_desc_ = font;
        const gdi::font made(font);
        // The font's pixels are the printer's dots.
        font_ = QFont(made.qt(), printer_->device());
        angle_ = made.angle();
    }

    void ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override {
        if (!prepare()) return;
        // Corners become a position and a size: (10, 20) to (110, 70) is 100 wide and 50 high.
        painter_.drawEllipse(QRectF(l, t, r - l, b - t));
    }
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        if (!prepare()) return;
        painter_.drawLine(QPoint(x1, y1), QPoint(x2, y2));
    }
    void polygon(std::span<const print_point> points) override {
        if (!prepare() || points.empty()) return;
        qpoints_.resize(points.size());
        std::transform(points.begin(), points.end(), qpoints_.begin(), [](print_point p) { return QPoint(p.x, p.y); });
        // Qt joins the last point to the first, so callers need not repeat it.
        painter_.drawPolygon(qpoints_.data(), static_cast<int>(qpoints_.size()), Qt::OddEvenFill);
    }
    void text(int32_t x, int32_t y, std::u16string_view text) override {
        if (!prepare()) return;
        const QString s = QString::fromStdU16String(std::u16string(text));
        const QFontMetrics m(font_, printer_->device());
        painter_.save();
        // Moving the origin to (x, y) before turning makes that corner the centre of the turn. The
        // painter turns clockwise for positive angles, hence the minus: an angle of 90 makes the
        // text run upwards.
        painter_.translate(x, y);
        painter_.rotate(-angle_);
        // Filled after the turn, so the white cell turns with the text; its size is the one
        // text_extent reports.
        if (!transparent_) painter_.fillRect(QRect(0, 0, m.horizontalAdvance(s), m.height()), Qt::white);
        painter_.setFont(font_);
        painter_.setPen(colour_of_bgr(text_colour_));
        // drawText places the baseline, so the ascent is added to put the top of the line at the
        // corner.
        painter_.drawText(QPoint(0, m.ascent()), s);
        // Undoes the move and turn, which would otherwise shift every later figure.
        painter_.restore();
    }
    print_size text_extent(std::u16string_view text) const override {
        // Measured against the printer's device, so the result is in its dots and needs no started
        // document.
        const QFontMetrics m(font_, printer_->device());
        return {m.horizontalAdvance(QString::fromStdU16String(std::u16string(text))), m.height()};
    }

private:
    // Puts the current pen and brush into the painter; false outside a page.
    bool prepare() {
        if (!painter_.isActive()) return false;
        // Set anew for each figure and not in the setters, since begin() resets the painter's
        // state.
        QPen p(colour_of_bgr(pen_.colour));
        // Wide printer pens have round ends and joins; a thin one is one dot.
        p.setWidth(std::max(1, pen_.width));
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::RoundJoin);
        painter_.setPen(p);
        painter_.setBrush(QBrush(colour_of_bgr(brush_)));
        painter_.setRenderHint(QPainter::Antialiasing, true);
        return true;
    }

    // Declared before painter_ and so destroyed after it: the painter works on this printer's
    // device.
    std::unique_ptr<printer> printer_;
    // Set for PDF output, where giving up a document must also remove its file.
    bool remove_on_abort_ = false;
    QPainter painter_;
    // True from start_doc to the first start_page.
    bool first_page_ = false;
    print_pen pen_{};
    uint32_t brush_ = 0xFFFFFF;
    uint32_t text_colour_ = 0;
    bool transparent_ = false;
    M_USR_GDI_LIB::font_desc font_desc_;
    QFont font_;
    double angle_ = 0.0;
    std::vector<QPoint> qpoints_;  // kept between polygons: large outlines come often
};

// The dialog changes the printer in place, and the device then takes it over; on cancel it is
// freed here.
std::unique_ptr<print_device> run_print_dialog(print_support::module& m, std::unique_ptr<printer> chosen,
                                               QWidget* parent) {
    if (!m.choose(*chosen, parent, current_modal_runner())) return nullptr;
    return std::make_unique<qt_print_device>(std::move(chosen));
}

}  // namespace

bool has_default_printer() {
    print_support::module* m = support();
    return m != nullptr && m->has_default_printer();
}

std::unique_ptr<print_device> open_default_printer(QWidget* parent) {
    print_support::module* m = support();
    if (m == nullptr) return nullptr;
    std::unique_ptr<printer> p = m->make_printer();
    // Both tests are needed: a default printer may exist while this one still writes to a file,
    // and then the user is asked.
    if (m->has_default_printer() && p->prints_natively()) return std::make_unique<qt_print_device>(std::move(p));
    return run_print_dialog(*m, std::move(p), parent);
}

// A null result may mean a cancelled dialog or a module that did not load.
std::unique_ptr<print_device> choose_printer(QWidget* parent) {
    print_support::module* m = support();
    return m == nullptr ? nullptr : run_print_dialog(*m, m->make_printer(), parent);
}

std::unique_ptr<print_device> open_pdf_printer(const QString& path, double page_width_mm, double page_height_mm,
                                               double margin_mm, int32_t dpi) {
    print_support::module* m = support();
    if (m == nullptr) return nullptr;
    return std::make_unique<qt_print_device>(
        m->make_pdf_printer(path, page_width_mm, page_height_mm, margin_mm, dpi), true);
}

}  // namespace ui
