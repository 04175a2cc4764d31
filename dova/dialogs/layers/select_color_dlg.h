#pragma once

#include <QColorDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

struct layer_type_table;

// Where the callers put the picker's top-right corner: 15 px left of the
// mouse pointer and 10 px below it, clear of the swatch clicked.
inline constexpr QPoint picker_offset_from_pointer{-15, 10};

// The custom colours the picker offers: the distinct colours of the
// layer-type table in its collection order, at most the first 15 (custom
// slots 1 to 15; slot 16 stays the user's).
inline constexpr int picker_preset_slots = 15;
std::vector<uint32_t> LayerTypeCustomColours(const layer_type_table& types);

// The picker's frame with its right edge at right_top's x and its top at
// its y, moved inside the available area as far as it fits there (the
// frame keeps its size).
QRect PickerFrame(QPoint right_top, QSize frame, const QRect& available);

// The program's one colour chooser: the widget layer's colour dialog with
// its custom colours shown, a caller's caption and start colour, its custom
// slots 1 to 15 preset to the layer-type colours, and its top-right corner
// at a screen point (kept on the screen). Colours are 0x00BBGGRR.
class CSelectColorDlg : public QColorDialog {
    Q_OBJECT
public:
    CSelectColorDlg(const QString& caption, int x, int y, uint32_t initial, QWidget* parent,
                    const layer_type_table& types);

    // Runs it through the program's modal runner: the chosen colour, or
    // nothing when cancelled.
    std::optional<uint32_t> Run();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPoint right_top_;
};

// Opens the picker and gives the chosen colour (the callers' common form).
std::optional<uint32_t> SelectColour(QWidget* parent, const QString& caption, QPoint right_top, uint32_t initial,
                                     const layer_type_table& types);
