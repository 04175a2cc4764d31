#include "dialogs/layers/select_color_dlg.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>

#include "dialogs/layers/layer_type_table.h"
#include "ui/seams.h"

namespace {

QColor qt_colour(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

uint32_t bgr_of(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
}

// Wayland lets no program place its windows.
bool windows_can_be_placed() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

std::vector<uint32_t> LayerTypeCustomColours(const layer_type_table& types) {
    std::array<std::int32_t, layer_type_colour_slots> collected{};
    const int n = CollectLayerTypeColours(types, collected);
    std::vector<uint32_t> out;
    for (int i = 0; i < n && static_cast<int>(out.size()) < picker_preset_slots; ++i) {
        const auto c = static_cast<uint32_t>(collected[static_cast<std::size_t>(i)]);
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
    return out;
}

QRect PickerFrame(QPoint right_top, QSize frame, const QRect& available) {
    QRect r(QPoint(right_top.x() - frame.width(), right_top.y()), frame);
    if (available.isEmpty()) return r;
    // The right and bottom edges first, so that a frame larger than the
    // area keeps its top-left corner on it.
    if (r.right() > available.right()) r.moveRight(available.right());
    if (r.bottom() > available.bottom()) r.moveBottom(available.bottom());
    if (r.left() < available.left()) r.moveLeft(available.left());
    if (r.top() < available.top()) r.moveTop(available.top());
    return r;
}

CSelectColorDlg::CSelectColorDlg(const QString& caption, int x, int y, uint32_t initial, QWidget* parent,
                                 const layer_type_table& types)
    : QColorDialog(qt_colour(initial), parent), right_top_(x, y) {
    // Qt's own dialog, which shows its custom colours at all times.
    setOption(QColorDialog::DontUseNativeDialog);
    setWindowTitle(caption);
    // The custom colours belong to every colour dialog of the process: slots
    // beyond the written ones keep what the user or an earlier opening put.
    const std::vector<uint32_t> preset = LayerTypeCustomColours(types);
    for (std::size_t slot = 0; slot < preset.size(); ++slot)
        QColorDialog::setCustomColor(static_cast<int>(slot), qt_colour(preset[slot]));
}

void CSelectColorDlg::showEvent(QShowEvent* event) {
    QColorDialog::showEvent(event);
    if (!windows_can_be_placed()) return;
    const QScreen* screen = QGuiApplication::screenAt(right_top_);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    // The frame is what the user sees of the window: its right edge goes to x.
    const QRect placed = PickerFrame(right_top_, frameGeometry().size(), available);
    move(placed.topLeft());
}

std::optional<uint32_t> CSelectColorDlg::Run() {
    if (ui::current_modal_runner().run(*this) != ui::id_ok) return std::nullopt;
    return bgr_of(currentColor());
}

std::optional<uint32_t> SelectColour(QWidget* parent, const QString& caption, QPoint right_top, uint32_t initial,
                                     const layer_type_table& types) {
    CSelectColorDlg picker(caption, right_top.x(), right_top.y(), initial, parent, types);
    return picker.Run();
}
