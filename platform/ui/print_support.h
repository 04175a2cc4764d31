#pragma once

// The printers of Qt Print Support, behind the one run-time-loaded module
// that links it (printsupport.so in the program folder). Printing is one
// seldom used command: the library and what it pulls in load when the user
// first prints, not with the program. Only the module's flat entry is
// looked up by name; everything else is reached through these interfaces,
// so no C++ symbol crosses the boundary.

#include <QRect>
#include <QString>

#include <memory>

class QPaintDevice;
class QWidget;

namespace ui {

class modal_runner;

namespace print_support {

// One printer of the module. Drawn on as the paint device it is.
class printer {
public:
    virtual ~printer() = default;
    virtual QPaintDevice* device() = 0;
    virtual int resolution() const = 0;
    // The printable area in device pixels at the printer's resolution.
    virtual QRect printable_pixels() const = 0;
    virtual void set_doc_name(const QString& name) = 0;
    virtual bool new_page() = 0;
    virtual void abort() = 0;
    virtual QString output_file_name() const = 0;
    // A valid system printer that prints natively (not to a file).
    virtual bool prints_natively() const = 0;
};

class module {
public:
    virtual bool has_default_printer() = 0;
    // The system's default printer (or the first choice) at high resolution.
    virtual std::unique_ptr<printer> make_printer() = 0;
    // A PDF file of one page size [mm], its margins [mm] all round, at the
    // resolution [dots per inch].
    virtual std::unique_ptr<printer> make_pdf_printer(const QString& path, double page_width_mm,
                                                      double page_height_mm, double margin_mm, int dpi) = 0;
    // The print dialog over a printer this module made, run by the runner;
    // true when the user accepted it.
    virtual bool choose(printer& target, QWidget* parent, modal_runner& runner) = 0;

protected:
    ~module() = default;
};

}  // namespace print_support
}  // namespace ui

// The module's one entry, "dova_print_support", takes nothing and gives its
// ui::print_support::module, alive until the process ends.
