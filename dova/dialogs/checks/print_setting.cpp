/*
 * Turns the print dialog's fields into a page layout, puts the resulting frames into the vector
 * shared with the board view, and prints from that same vector. A printer comes from InitPrinter
 * or OnPrinter; changes of page mode, margin, scale and rotation then lead to LayoutPages, which
 * reads the fields afresh. The flag layout_ready_ holds off the margin, scale and rotation
 * handlers until it is set from outside. OnPrint stores the settings, prints and closes the
 * dialog, and closing empties the frames. Lengths are inches inside and display units in the
 * fields.
 */
#include "dialogs/checks/print_setting.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QLineEdit>

#include "text/text.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CDialog_print_setting;

// Rows with id -1 are labels and frames that the code never addresses. The literal before "1:1 "
// is split on purpose: a hex escape takes all hex digits that follow, so joined up it would
// swallow the 1. The mirror and footer scale boxes share one rectangle, and only the mirror row
// sets the last flag, so consider both when moving either.
constexpr ui::control_row rows[] = {
    {-1, control_kind::group_box, "\xe5\xb0\xba\xe5\xaf\xb8/\xe9\xa1\xb5\xe6\x95\xb0", dlu_rect{7, 7, 160, 104}},
    {-1, control_kind::static_text, "\xe7\xba\xb8\xe5\xbc\xa0\xe5\xb0\xba\xe5\xaf\xb8:", dlu_rect{14, 21, 44, 8}},
    {dlg::id_paper, control_kind::edit, "", dlu_rect{60, 19, 100, 13}},
    {-1, control_kind::static_text, "\xe9\xa1\xb5\xe8\xbe\xb9\xe8\xb7\x9d:", dlu_rect{14, 39, 44, 8}},
    {dlg::id_margin, control_kind::edit, "", dlu_rect{60, 37, 100, 13}},
    {dlg::id_fitted, control_kind::radio,
     "\xe5\x8d\x95\xe9\xa1\xb5\xe8\x87\xaa\xe9\x80\x82\xe5\xba\x94\xe6\xaf\x94\xe4\xbe\x8b", dlu_rect{14, 56, 100, 10}, 1},
    {dlg::id_one_to_one, control_kind::radio, "\xe5\x8d\x95\xe9\xa1\xb5\xe5\xb1\x85\xe4\xb8\xad" "1:1 ",
     dlu_rect{14, 68, 100, 10}, 1},
    {dlg::id_custom, control_kind::radio,
     "\xe8\x87\xaa\xe5\xae\x9a\xe4\xb9\x89\xe6\xaf\x94\xe4\xbe\x8b\xe5\xa4\x9a\xe9\xa1\xb5", dlu_rect{14, 80, 100, 10}, 1},
    {-1, control_kind::static_text, "\xe6\xaf\x94\xe4\xbe\x8b:", dlu_rect{14, 95, 44, 8}},
    {dlg::id_scale, control_kind::edit, "", dlu_rect{60, 93, 100, 13}},
    {-1, control_kind::group_box, "\xe5\xb1\x9e\xe6\x80\xa7", dlu_rect{174, 7, 79, 104}},
    {dlg::id_rotate, control_kind::check, "\xe6\x97\x8b\xe8\xbd\xac", dlu_rect{181, 21, 40, 10}},
    {dlg::id_colour, control_kind::check, "\xe5\xbd\xa9\xe8\x89\xb2", dlu_rect{181, 35, 40, 10}},
    {dlg::id_mirror, control_kind::check, "\xe9\x95\x9c\xe5\x83\x8f", dlu_rect{181, 49, 40, 10}, 0, true},
    {dlg::id_scale_in_footer, control_kind::check, "\xe6\xaf\x94\xe4\xbe\x8b", dlu_rect{181, 49, 40, 10}},
    {-1, control_kind::group_box, "\xe5\xa4\x87\xe6\xb3\xa8\xef\xbc\x9a", dlu_rect{7, 115, 246, 30}},
    {dlg::id_file_name, control_kind::check, "\xe6\x96\x87\xe4\xbb\xb6\xe5\x90\x8d", dlu_rect{14, 128, 45, 10}},
    {dlg::id_note, control_kind::edit, "", dlu_rect{66, 126, 180, 13}},
    {-1, control_kind::static_text,
     "\xe6\xb3\xa8\xef\xbc\x9a\xe5\x8f\xaf\xe6\x8c\x89\xe4\xbd\x8f\xe4\xb8\xad\xe9\x94\xae\xe6\x8b\x96\xe5\x8a\xa8\xe5"
     "\xb8\x83\xe5\xb1\x80",
     dlu_rect{7, 153, 150, 8}},
    {dlg::id_printer, control_kind::push, "\xe6\x89\x93\xe5\x8d\xb0\xe6\x9c\xba", dlu_rect{160, 150, 45, 14}},
    {dlg::id_print, control_kind::push, "\xe6\x89\x93\xe5\x8d\xb0", dlu_rect{208, 150, 45, 14}},
    {dlg::id_not_covered, control_kind::static_text, "", dlu_rect{7, 170, 246, 16}},
};
constexpr ui::dialog_template print_template{dlg::template_id, "\xe6\x89\x93\xe5\x8d\xb0", {0, 0, 260, 192}, rows};

// Names the text section for both the template's texts and the messages looked up by text_of; the
// two must agree.
constexpr std::u16string_view section = u"CDialog_print_setting";
constexpr std::u16string_view default_document = u"print from DOVA";

}  // namespace

// Fills the controls from the settings before connecting the signals, so that the initial texts
// start no handler and no layout. Without a settings store the defaults of print_settings stay in
// force.
CDialog_print_setting::CDialog_print_setting(print_dialog_links links, const text_lookup& lookup, QWidget* parent)
    : dlg_base(print_template, parent), links_(std::move(links)), lookup_(lookup) {
    TranslateDialogTextsBy(*this, section, lookup_);
    item(id_paper)->setEnabled(false);
    set_checked(id_one_to_one, true);
    item(id_not_covered)->setVisible(false);
    if (links_.settings) settings_.Load(*links_.settings);
    set_checked(settings_.mode == page_fitted ? id_fitted : settings_.mode == page_one_to_one ? id_one_to_one : id_custom,
                true);
    set_checked(id_colour, settings_.colour);
    set_checked(id_mirror, settings_.mirror);
    set_checked(id_rotate, settings_.rotate);
    set_checked(id_file_name, settings_.file_name);
    set_checked(id_scale_in_footer, settings_.scale_in_footer);
    show_margin(settings_.margin);
    set_text(id_scale, QString::fromStdU16String(settings_.scale));
    // Stays disabled until show_paper finds a printer; on_ok reads this state too.
    item(id_print)->setEnabled(false);

    // Qt emits clicked for the user's clicks, not for setChecked, so checking a button from code
    // starts no layout.
    for (int id : {id_fitted, id_one_to_one, id_custom})
        connect(qobject_cast<QAbstractButton*>(item(id)), &QAbstractButton::clicked, this, [this] { OnPageType(); });
    connect(qobject_cast<QAbstractButton*>(item(id_file_name)), &QAbstractButton::clicked, this,
            [this] { OnFileNameOption(); });
    connect(qobject_cast<QAbstractButton*>(item(id_rotate)), &QAbstractButton::clicked, this, [this] { OnRotate(); });
    // Unlike clicked, textChanged also comes when code sets the text. OnMarginChange and
    // OnScaleChange therefore have to guard against the dialog's own writes.
    connect(qobject_cast<QLineEdit*>(item(id_margin)), &QLineEdit::textChanged, this, [this] { OnMarginChange(); });
    connect(qobject_cast<QLineEdit*>(item(id_scale)), &QLineEdit::textChanged, this, [this] { OnScaleChange(); });
}

CDialog_print_setting::~CDialog_print_setting() = default;

// Display units per inch. A missing link or a factor that is not positive gives 1.0, so the
// divisions by unit() never divide by zero.
double CDialog_print_setting::unit() const {
    const double f = links_.unit_factor ? links_.unit_factor() : 1.0;
    return f > 0 ? f : 1.0;
}

// Custom is what remains when neither of the other two buttons is checked.
print_page_mode CDialog_print_setting::checked_mode() const {
    if (checked(id_fitted)) return page_fitted;
    if (checked(id_one_to_one)) return page_one_to_one;
    return page_custom;
}

// Asks the core for the drawn board's box. Without the core entry the opposite-signed starting
// corners come back unchanged, so callers depend on the extent test in UpdateScaleField and on the
// laid flag in LayoutPages.
geo_rect CDialog_print_setting::board() const {
    double box[4] = {geo_empty_low, geo_empty_low, -geo_empty_low, -geo_empty_low};
    if (links_.core && links_.core->_getPCBDrawLayRect) links_.core->_getPCBDrawLayRect(links_.work ? links_.work() : nullptr, box);
    return {box[0], box[1], box[2], box[3]};
}

// Also stores the result in settings_. The field's rounding is taken over: 0.33 inch is shown as
// 8.4 mm and read back as 8.4 / 25.4, about 0.3307 inch.
double CDialog_print_setting::margin_from_field() {
    settings_.margin = PrintNumber(text(id_margin).toStdU16String()) / unit();
    return settings_.margin;
}

void CDialog_print_setting::show_margin(double inches) {
    set_text(id_margin, QString::fromStdU16String(PrintLengthText(inches, unit())));
}

std::u16string CDialog_print_setting::text_of(std::u16string_view key, std::u16string_view def) const {
    return LookupText(lookup_, section, key, def);
}

// Has to follow each change of printer_ made by InitPrinter or OnPrinter, since the paper text and
// the print button both depend on it.
void CDialog_print_setting::show_paper() {
    // Without a printer there is no paper to lay pages on, and nothing to
    // print with.
    const std::u16string paper = printer_ ? PaperSizeText(PaperOf(printer_->metrics()), unit())
                                          : text_of(u"no_printer", u"no printer");
    set_text(id_paper, QString::fromStdU16String(paper));
    item(id_print)->setEnabled(printer_ != nullptr);
}

void CDialog_print_setting::redraw() {
    if (links_.redraw) links_.redraw();
}

// Opens the default printer afresh but lays out no pages; that takes a separate LayoutPages call.
void CDialog_print_setting::InitPrinter() {
    // A replaced printer is released with its object.
    printer_.reset();
    printer_ = links_.default_printer ? links_.default_printer(this) : nullptr;
    // Set even when no printer was found, so that OnPrinter may then offer the choice.
    printer_asked_ = true;
    // Fetches the project path again, replacing whatever the note field held.
    if (checked(id_file_name)) OnFileNameOption();
    show_paper();
}

// Does nothing before InitPrinter has run. A cancelled choice keeps the printer already held.
void CDialog_print_setting::OnPrinter() {
    if (!printer_asked_ || !links_.choose_printer) return;
    std::unique_ptr<ui::print_device> chosen = links_.choose_printer(this);
    if (!chosen) return;
    const bool had_none = printer_ == nullptr;
    printer_ = std::move(chosen);
    show_paper();
    // Pages follow a new paper at the next layout; a first printer lays them
    // out at once, since there were none to show.
    if (had_none) LayoutPages();
}

// Rebuilds the shared frames from the current fields. Without a printer the frames are emptied.
void CDialog_print_setting::LayoutPages() {
    if (!links_.frames) return;
    if (!printer_) {
        links_.frames->clear();
        item(id_not_covered)->setVisible(false);
        redraw();
        return;
    }
    print_layout_request r;
    r.paper = PaperOf(printer_->metrics());
    r.margin = margin_from_field();
    r.rotate = checked(id_rotate);
    r.mode = checked_mode();
    r.scale = PrintNumber(text(id_scale).toStdU16String());
    r.board = board();
    print_layout l = LayOutPages(r, links_.page_number_outline);
    // A board without extent leaves the old frames and the notice as they are, and nothing is
    // redrawn.
    if (!l.laid) return;
    *links_.frames = std::move(l.frames);
    // The pages the limit leaves out would otherwise go unnoticed.
    item(id_not_covered)->setVisible(l.not_covered);
    // Reading l here is fine: only its frames member was moved from.
    if (l.not_covered)
        set_text(id_not_covered, QString::fromStdU16String(text_of(
                                     u"not_covered", u"Only 50 pages: the board is not covered, choose a larger scale")));
    // Also an emptied layout is redrawn, so that no page of the last one
    // stays in the view.
    redraw();
}

// Brings the scale field in line with the page mode, then lays out the pages. A board without
// extent returns early, leaving the field and the frames untouched.
void CDialog_print_setting::UpdateScaleField() {
    const geo_rect b = board();
    if (!BoardHasExtent(b)) return;
    const double m = margin_from_field();
    const print_paper area = PageArea(printer_ ? PaperOf(printer_->metrics()) : print_paper{}, m, checked(id_rotate));
    switch (checked_mode()) {
    case page_fitted: {
        // FittedScale gives paper per board length while the field shows the inverse: k = 0.5 is
        // shown as "2.000". A scale of 0 empties the field instead of dividing by zero.
        const double k = FittedScale(area, b);
        set_text(id_scale, k > 0 ? QString::asprintf("%.3f", 1.0 / k) : QString());
        item(id_scale)->setEnabled(false);
        break;
    }
    case page_one_to_one:
        set_text(id_scale, QStringLiteral("1.000"));
        item(id_scale)->setEnabled(false);
        break;
    // The text left by the previous mode stays as the starting point for typing.
    case page_custom: item(id_scale)->setEnabled(true); break;
    }
    // The set_text calls above laid out nothing, because OnScaleChange ignores the fitted and 1:1
    // modes; this is the one layout of the change.
    LayoutPages();
}

void CDialog_print_setting::OnPageType() { UpdateScaleField(); }

// Limits the typed margin to what the paper allows; without a printer it is taken as typed.
void CDialog_print_setting::OnMarginChange() {
    if (!layout_ready_) return;
    // Lowered while show_margin may write the field, whose textChanged would otherwise enter this
    // handler again and lay out the pages twice.
    layout_ready_ = false;
    const double typed = PrintNumber(text(id_margin).toStdU16String()) / unit();
    double m = typed;
    if (printer_) m = ClampMargin(typed, PaperOf(printer_->metrics()));
    // Rewritten only when the limit changed the value; otherwise a half-typed "0." would turn into
    // a formatted number under the user's hands.
    if (m != typed) show_margin(m);
    settings_.margin = m;
    layout_ready_ = true;
    LayoutPages();
}

// Reacts in custom mode only, where the user types the scale; in the other modes UpdateScaleField
// writes it.
void CDialog_print_setting::OnScaleChange() {
    if (layout_ready_ && !checked(id_fitted) && !checked(id_one_to_one)) LayoutPages();
}

// Checking the box replaces the note with the project path, converted from code page 936;
// unchecking empties it, typed text included.
void CDialog_print_setting::OnFileNameOption() {
    if (checked(id_file_name)) {
        const std::string path = links_.project_path ? links_.project_path() : std::string();
        set_text(id_note, QString::fromStdU16String(dova::platform::gbk_to_utf16(path)));
    } else {
        set_text(id_note, QString());
    }
}

void CDialog_print_setting::OnRotate() {
    if (layout_ready_) LayoutPages();
}

void CDialog_print_setting::on_ok() {
    if (item(id_print)->isEnabled()) OnPrint();
}

// Id 1 is the dialog's OK command and goes through on_ok, which tests the print button's state
// first.
void CDialog_print_setting::on_command(int id) {
    if (id == id_print) OnPrint();
    else if (id == 1) on_ok();
    else if (id == id_printer) OnPrinter();
    else dlg_base::on_command(id);
}

// Takes the fields into settings_ and stores them before the job starts, so the choices are kept
// even when printing fails.
void CDialog_print_setting::OnPrint() {
    margin_from_field();
    settings_.mode = checked_mode();
    settings_.scale = text(id_scale).toStdU16String();
    settings_.colour = checked(id_colour);
    settings_.mirror = checked(id_mirror);
    settings_.rotate = checked(id_rotate);
    settings_.file_name = checked(id_file_name);
    settings_.scale_in_footer = checked(id_scale_in_footer);
    if (links_.settings) settings_.Store(*links_.settings);

    if (!printer_ && links_.default_printer) printer_ = links_.default_printer(this);
    // Stays nothing when there is no printer or no frame vector, and then neither message below
    // appears.
    last_result_ = print_job_result::nothing;
    if (printer_ && links_.frames) {
        print_job_request r;
        r.margin = settings_.margin;
        r.rotate = settings_.rotate;
        r.colour = settings_.colour;
        r.mode = settings_.mode;
        r.scale = settings_.scale;
        r.scale_in_footer = settings_.scale_in_footer;
        r.note = text(id_note).toStdU16String();
        r.min_line_px = settings_.min_line_px;
        r.board = board();
        const std::string title = links_.project_title ? links_.project_title() : std::string();
        r.document = title.empty() ? std::u16string(default_document) : dova::platform::gbk_to_utf16(title);
        const BoardcoreExportTable* core = links_.core;
        void* work = links_.work ? links_.work() : nullptr;
        // Prints the frames as they stand in the shared vector, without a new layout, so pages
        // dragged in the view print where they were put. The lambda copies core and work and does
        // not capture the dialog.
        last_result_ = PrintPages(*printer_, *links_.frames, r, [core, work](const print_callbacks& cb) {
            if (!core || !core->_bkdraw_pcb) return;
            // The callbacks pass as untyped pointers, so the compiler checks neither their order
            // nor their signatures against the core.
            core->_bkdraw_pcb(work, 0, 1, reinterpret_cast<void*>(cb.layer_colour), reinterpret_cast<void*>(cb.round_flash),
                              reinterpret_cast<void*>(cb.stroke), reinterpret_cast<void*>(cb.filled_outline),
                              reinterpret_cast<void*>(cb.layer_end), reinterpret_cast<void*>(cb.board_text));
        });
    }
    // A failed job says so: a print that silently did not happen is taken
    // for one that did.
    const QString caption = QString::fromStdU16String(text_of(u"Caption", u"Print"));
    if (last_result_ == print_job_result::doc_refused)
        ui::current_message_box().show(this,
                                       QString::fromStdU16String(text_of(
                                           u"doc_refused", u"The printer did not start the document: nothing was printed.")),
                                       caption, ui::box_buttons::ok);
    else if (last_result_ == print_job_result::page_refused)
        ui::current_message_box().show(
            this,
            QString::fromStdU16String(
                text_of(u"page_refused", u"The printer did not start a page: the print was cancelled.")),
            caption, ui::box_buttons::ok);
    // Must come after PrintPages: closing runs OnClose, which empties the frames the job reads.
    // The dialog closes after a failed job too.
    close();
}

void CDialog_print_setting::OnClose() {
    if (links_.frames) links_.frames->clear();
    item(id_not_covered)->setVisible(false);
    redraw();
}

// The frames are emptied before the base class handles the event, whatever it then does with it.
void CDialog_print_setting::closeEvent(QCloseEvent* event) {
    OnClose();
    dlg_base::closeEvent(event);
}
