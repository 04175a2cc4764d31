/*
 * Paints a list whose rows show a colour swatch beside their text, and hands left-button releases
 * to a replaceable callback. The delegate set in the constructor looks up the colour by row number
 * in the main settings at each paint, so a changed table shows at the next repaint. The callback
 * is one static object shared by every list of this class.
 */
#include "services/color_list_own.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "services/main_settings.h"
#include "ui/gdi_objects.h"

namespace {

// The alpha bits are zero here, but QColor built from a QRgb ignores them and is opaque.
constexpr QRgb cell_white = 0xFFFFFF;
// The text starts this far right of the swatch's left edge [px].
constexpr int text_offset_px = 33;
constexpr int text_margin_px = 3;

CColorListCtrlOwn::color_pick& current_pick() {
    static CColorListCtrlOwn::color_pick pick;
    return pick;
}

class swatch_delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect cell = option.rect;
        painter->save();
        // The base paint is not called and the option's state is not looked at, so a selected row
        // gets the same white ground as the others.
        painter->fillRect(cell, QColor(cell_white));
        const QRect inner = cell.adjusted(CColorListCtrlOwn::swatch_inset_px, CColorListCtrlOwn::swatch_inset_px,
                                          -CColorListCtrlOwn::swatch_inset_px, -CColorListCtrlOwn::swatch_inset_px);
        const auto& colors = MainSettings().EnvColorTable.entries;
        const int row = index.row();
        // A row beyond the colour table still gets its text, just no swatch.
        if (row >= 0 && row < static_cast<int>(colors.size())) {
            painter->fillRect(QRect(inner.left(), inner.top(), CColorListCtrlOwn::swatch_width_px, inner.height()),
                              gdi::colour_of(static_cast<uint32_t>(colors[static_cast<std::size_t>(row)])));
        }
        // The text begins 2 + 3 + 33 = 38 pixels from the cell's left edge; the swatch covers
        // pixels 2 to 31, which leaves a gap of 6.
        const QRect text = inner.adjusted(text_margin_px + text_offset_px, 0, -text_margin_px, 0);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
        painter->restore();
    }
};

}  // namespace

void CColorListCtrlOwn::set_color_pick(color_pick pick) { current_pick() = std::move(pick); }

CColorListCtrlOwn::CColorListCtrlOwn(QWidget* parent) : ui::report_list(parent) {
    setItemDelegate(new swatch_delegate(this));
}

void CColorListCtrlOwn::mouseReleaseEvent(QMouseEvent* event) {
    // Other buttons keep the base list's handling; a left release never reaches it, whether or not
    // a pick is set.
    if (event->button() != Qt::LeftButton) {
        ui::report_list::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // A copy: the pick may run a dialog that ends and clears the hook.
    if (const color_pick pick = current_pick()) pick(*this, event->position().toPoint());
}
