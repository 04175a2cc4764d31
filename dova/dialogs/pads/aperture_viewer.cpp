/*
 * Shows the apertures of one layer as a list, a drawn preview and editable fields, and sends a
 * changed shape or size on through edit_. Choosing a layer or a unit refills edit_ and then the
 * list in the same order, so one row number addresses the list item, the stored row and its texts
 * alike. Selecting a row leads to ShowRowDetails, which redraws the preview and rewrites the
 * fields. The preview reads its canvas through picture_, so a new canvas has to be stored there
 * before a repaint is asked for.
 */
#include "dialogs/pads/aperture_viewer.h"

#include <QComboBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QScrollBar>

#include "ui/report_list.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CDialog_Dcode_viewer;

constexpr char16_t section[] = u"CDialog_Dcode_viewer";

// Labels without ids of their own get distinct ones.
constexpr int id_width_label = -2;
constexpr int id_height_label = -3;
constexpr int id_file_label = -4;
constexpr int id_scale_label = -5;

// Two groups, so that the constructor can check mm in both sets of radios at once.
enum radio_group : int { group_unit = 1, group_file_unit = 2 };

QWidget* make_report_list(QWidget* parent) { return new ui::report_list(parent); }

constexpr ui::control_row rows[] = {
    {dlg::id_layer, control_kind::combo, "", dlu_rect{7, 7, 150, 14}},
    {dlg::id_mil, control_kind::radio, "mil", dlu_rect{166, 9, 30, 10}, group_unit},
    {dlg::id_mm, control_kind::radio, "mm", dlu_rect{200, 9, 30, 10}, group_unit},
    {dlg::id_um, control_kind::radio, "\xc2\xb5m", dlu_rect{234, 9, 30, 10}, group_unit},
    {dlg::id_list, control_kind::custom, "", dlu_rect{7, 26, 150, 170}, 0, false, make_report_list},
    {dlg::id_preview_frame, control_kind::static_text, "", dlu_rect{166, 26, 110, 90}},
    {dlg::id_dcode, control_kind::edit, "", dlu_rect{166, 122, 50, 14}},
    {dlg::id_shape, control_kind::combo, "", dlu_rect{222, 122, 54, 14}},
    {id_width_label, control_kind::static_text, "    \xe5\xae\xbd", dlu_rect{166, 144, 30, 8}},
    {dlg::id_width, control_kind::edit, "", dlu_rect{200, 142, 76, 14}},
    {id_height_label, control_kind::static_text, "    \xe9\xab\x98", dlu_rect{166, 162, 30, 8}},
    {dlg::id_height, control_kind::edit, "", dlu_rect{200, 160, 76, 14}},
    {dlg::id_modify, control_kind::push, "\xe4\xbf\xae\xe6\x94\xb9", dlu_rect{226, 180, 50, 14}},
    {id_file_label, control_kind::static_text, "\xe6\x96\x87\xe4\xbb\xb6", dlu_rect{7, 206, 20, 8}, 0, true},
    {dlg::id_file, control_kind::edit, "", dlu_rect{30, 204, 160, 14}, 0, true},
    {dlg::id_choose_file, control_kind::push, "\xe6\x96\x87\xe4\xbb\xb6", dlu_rect{194, 204, 30, 14}, 0, true},
    {id_scale_label, control_kind::static_text, "\xe5\x80\x8d\xe6\x95\xb0", dlu_rect{7, 224, 20, 8}, 0, true},
    {dlg::id_file_scale, control_kind::edit, "", dlu_rect{30, 222, 40, 14}, 0, true},
    {dlg::id_file_mil, control_kind::radio, "mil", dlu_rect{76, 224, 30, 10}, group_file_unit, true},
    {dlg::id_file_mm, control_kind::radio, "mm", dlu_rect{108, 224, 30, 10}, group_file_unit, true},
    {dlg::id_file_um, control_kind::radio, "macro", dlu_rect{140, 224, 36, 10}, group_file_unit, true},
    {dlg::id_import, control_kind::push, "\xe5\xaf\xbc\xe5\x85\xa5", dlu_rect{194, 222, 30, 14}, 0, true},
    {dlg::id_close, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{226, 204, 50, 14}},
};
constexpr ui::dialog_template viewer_template{dlg::template_id, "Dcode View", {0, 0, 283, 225}, rows};

struct column {
    const char16_t* key;
    const char16_t* text;
    int width;  // [pixels]
};
// The order is fixed by use: FillApertureList supplies D code, shape and size in this order, and
// OnModify rewrites columns 1 and 2 by number.
constexpr column columns[] = {{u"ESS_1", u"D\u7801", 28}, {u"ESS_2", u"\u5f62\u72b6", 65}, {u"ESS_3", u"\u53c2\u6570", 120}};

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

QComboBox& combo(const dlg& d, int id) { return *qobject_cast<QComboBox*>(d.item(id)); }

}  // namespace

// The order matters: the controls get their contents and edit_ its unit first, then the signals
// are connected, and the first fill comes last because it reads the layer box and draws into the
// preview.
CDialog_Dcode_viewer::CDialog_Dcode_viewer(aperture_viewer_links links, const text_lookup& lookup, QWidget* parent)
    : dlg_base(viewer_template, parent), edit_(std::move(links)), lookup_(lookup) {
    TranslateDialogTextsBy(*this, section, lookup_);

    // The preview takes the frame's place.
    QWidget* frame = item(id_preview_frame);
    // The preview keeps a pointer to picture_, which is how ShowRowDetails and FillApertureList
    // change what it shows without passing it a canvas.
    preview_ = new CImageView2(nullptr, nullptr, this, &picture_);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->mode = CImageView2::mode_stored_picture;
    preview_->setGeometry(frame->geometry());
    // ShowRowDetails passes this area to edit_.draw, so the canvas is requested at the frame's
    // size.
    preview_->area_width = frame->width();
    preview_->area_height = frame->height();
    QPalette black = preview_->palette();
    black.setColor(QPalette::Window, Qt::black);
    preview_->setPalette(black);
    frame->hide();
    preview_->show();

    ui::report_list& l = list();
    l.setColumnCount(static_cast<int>(std::size(columns)));
    QStringList headers;
    for (const column& c : columns) headers << q(LookupText(lookup_, section, c.key, c.text));
    l.setHeaderLabels(headers);
    for (int i = 0; i < static_cast<int>(std::size(columns)); ++i) l.setColumnWidth(i, columns[i].width);
    l.setRootIsDecorated(false);

    QComboBox& shapes = combo(*this, id_shape);
    // Items go in by shape index, so the box's position is the shape index itself: OnModify passes
    // it on unconverted and ShowRowDetails sets it the same way.
    for (int32_t s = 0; s < aperture_viewer_edit::shape_count; ++s) shapes.addItem(q(aperture_viewer_edit::shape_name(s)));
    shapes.setCurrentIndex(aperture_viewer_edit::shape_round);

    set_checked(id_mm, true);
    set_checked(id_file_mm, true);
    set_text(id_file_scale, QStringLiteral("1.0"));
    // Has to agree with the radio checked above, since setting a radio from code emits no clicked
    // signal that would set the unit.
    edit_.unit = aperture_viewer_edit::mm_units;

    QComboBox& layers = combo(*this, id_layer);
    for (const std::u16string& name : edit_.layer_names()) layers.addItem(q(name));
    // first_layer gives -1 when the described layer is not in the list, which leaves the box
    // without a choice.
    layers.setCurrentIndex(edit_.first_layer());

    // activated fires for the user's choice only, not for setCurrentIndex, so code that sets the
    // layer has to refill the list itself.
    connect(&layers, &QComboBox::activated, this, [this] { FillApertureList(); });
    const std::pair<int, double> units[] = {{id_mil, aperture_viewer_edit::mil_units},
                                            {id_mm, aperture_viewer_edit::mm_units},
                                            {id_um, aperture_viewer_edit::um_units}};
    // Each handler holds its own copy of the factor, because the units array is gone once the
    // constructor returns.
    for (const auto& [id, factor] : units)
        connect(qobject_cast<QRadioButton*>(item(id)), &QRadioButton::clicked, this, [this, f = factor] { OnUnit(f); });
    connect(&l, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
        // The current item is null when the list loses its last one, and then there is no row to
        // show.
        if (now) ShowRowDetails(list().indexOfTopLevelItem(now));
    });
    FillApertureList();
}

ui::report_list& CDialog_Dcode_viewer::list() const { return *qobject_cast<ui::report_list*>(item(id_list)); }

void CDialog_Dcode_viewer::OnUnit(double units_per_inch) {
    // Stored sizes are already scaled, so a new unit takes effect only through the refill, which
    // fetches the rows again and scales them afresh.
    edit_.unit = units_per_inch;
    FillApertureList();
}

void CDialog_Dcode_viewer::FillApertureList() {
    edit_.layer = cur_sel(id_layer);
    ui::report_list& l = list();
    {
        // Without the block, clearing and refilling could emit currentItemChanged and run
        // ShowRowDetails while the list and edit_ hold different rows.
        const QSignalBlocker quiet(&l);
        l.clear();
        edit_.fill();
        for (const aperture_row_texts& t : edit_.texts())
            l.addTopLevelItem(new QTreeWidgetItem(QStringList{q(t.dcode), q(t.shape), q(t.size)}));
    }
    const int32_t row = edit_.row_to_select();
    if (!edit_.has_row(row)) {
        selected_row_ = -1;
        // The canvas is dropped before the update, so the repaint does not show the aperture of an
        // earlier fill.
        picture_.canvas = nullptr;
        preview_->update();
        return;
    }
    QTreeWidgetItem* chosen = l.topLevelItem(row);
    {
        // Blocked so that the details are shown once, by the direct call below, even if the chosen
        // item is already current.
        const QSignalBlocker quiet(&l);
        l.setCurrentItem(chosen);
        chosen->setSelected(true);
    }
    l.scrollToItem(chosen, QAbstractItemView::PositionAtTop);
    ShowRowDetails(row);
}

void CDialog_Dcode_viewer::ShowRowDetails(int32_t row) {
    if (!edit_.has_row(row)) return;
    selected_row_ = row;
    // The canvas is only borrowed: nothing here frees it, and it may be null, as when there is no
    // core to draw with.
    picture_.canvas = edit_.draw(row, preview_->area_width, preview_->area_height);
    preview_->paint_now();
    const aperture_details d = edit_.details(row);
    set_text(id_dcode, q(d.dcode));
    set_text(id_width, q(d.width));
    set_text(id_height, q(d.height));
    // An index of -1 stands for a kind outside the shape list; the box then keeps its previous
    // choice.
    if (d.shape_index >= 0) combo(*this, id_shape).setCurrentIndex(d.shape_index);
}

void CDialog_Dcode_viewer::OnModify() {
    if (checked(id_mil)) edit_.unit = aperture_viewer_edit::mil_units;
    else if (checked(id_um)) edit_.unit = aperture_viewer_edit::um_units;
    else edit_.unit = aperture_viewer_edit::mm_units;
    // With no current item the row is -1, which modify answers with no_row, so nothing further
    // happens.
    const int32_t row = list().currentItem() ? list().indexOfTopLevelItem(list().currentItem()) : -1;
    const aperture_modify_result r =
        edit_.modify(row, cur_sel(id_shape), text(id_width).toStdU16String(), text(id_height).toStdU16String());
    if (r == aperture_modify_result::bad_size) {
        ui::current_message_box().show(
            this, q(LookupText(lookup_, section, u"BAD_SIZE", u"The width and the height must be numbers above 0.")),
            windowTitle(), ui::box_buttons::ok);
        // The typed texts stay in place for correction, and neither the list nor the stored row
        // has changed.
        item(id_width)->setFocus();
        return;
    }
    // A kind_only result ends here too: the stored kind has changed, but the list texts have not.
    if (r != aperture_modify_result::sent) return;
    const aperture_row_texts& t = edit_.texts()[static_cast<std::size_t>(row)];
    QTreeWidgetItem* it = list().topLevelItem(row);
    it->setText(1, q(t.shape));
    it->setText(2, q(t.size));
    // Reads the row back after the change, so the preview is redrawn and the fields show what was
    // stored: a round typed as 2 by 3 now shows 2.0000 twice.
    ShowRowDetails(row);
}

void CDialog_Dcode_viewer::on_command(int id) {
    if (id == id_modify) OnModify();
    else dlg_base::on_command(id);
}
