// printsupport.so: the only code that links Qt Print Support.
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "common/dova_export.h"
#include "ui/print_support.h"
#include "ui/seams.h"

namespace {

class qt_printer final : public ui::print_support::printer {
public:
    // The paint device is a member, so the pointer is good only as long as this object lives.
    QPaintDevice* device() override { return &printer_; }
    int resolution() const override { return printer_.resolution(); }
    // The page less its margins, converted at the current resolution, so a change of resolution
    // changes the result.
    QRect printable_pixels() const override { return printer_.pageLayout().paintRectPixels(printer_.resolution()); }
    void set_doc_name(const QString& name) override { printer_.setDocName(name); }
    bool new_page() override { return printer_.newPage(); }
    void abort() override { printer_.abort(); }
    QString output_file_name() const override { return printer_.outputFileName(); }
    bool prints_natively() const override {
        return printer_.isValid() && printer_.outputFormat() == QPrinter::NativeFormat;
    }

    // Reached directly by make_pdf_printer and choose, which set up the QPrinter itself.
    QPrinter printer_{QPrinter::HighResolution};
};

class qt_print_support final : public ui::print_support::module {
public:
    bool has_default_printer() override { return !QPrinterInfo::defaultPrinter().isNull(); }
    std::unique_ptr<ui::print_support::printer> make_printer() override { return std::make_unique<qt_printer>(); }
    std::unique_ptr<ui::print_support::printer> make_pdf_printer(const QString& path, double page_width_mm,
                                                                 double page_height_mm, double margin_mm,
                                                                 int dpi) override {
        auto made = std::make_unique<qt_printer>();
        QPrinter& p = made->printer_;
        // The format goes first, as it picks the print engine that the settings below are given
        // to.
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(path);
        // This fixes the size of a drawing unit: a 210 mm wide page with 10 mm margins leaves 190
        // mm, about 2244 dots at 300 dots per inch.
        p.setResolution(dpi);
        // An exact match keeps the given size from snapping to a near standard one: 209.5 by 297
        // mm is not taken for A4.
        const QPageSize size(QSizeF(page_width_mm, page_height_mm), QPageSize::Millimeter, QString(),
                             QPageSize::ExactMatch);
        // Portrait uses width and height as given, so a wide page is asked for by a width larger
        // than the height.
        p.setPageLayout(QPageLayout(size, QPageLayout::Portrait,
                                    QMarginsF(margin_mm, margin_mm, margin_mm, margin_mm), QPageLayout::Millimeter));
        return made;
    }
    bool choose(ui::print_support::printer& target, QWidget* parent, ui::modal_runner& runner) override {
        // Every printer the host holds was made above.
        QPrintDialog dialog(&static_cast<qt_printer&>(target).printer_, parent);
        // Any result but Accepted counts as a cancel. The choices are left in the target's own
        // QPrinter, so the caller goes on with the same object.
        return runner.run(dialog) == QDialog::Accepted;
    }
};

}  // namespace

// The caller gets a pointer it does not own; the protected destructor of the interface keeps it
// from being deleted through it.
DOVA_EXPORT ui::print_support::module* dova_print_support() {
    // Stateless, so nothing of it is torn down at exit.
    static qt_print_support support;
    return &support;
}
