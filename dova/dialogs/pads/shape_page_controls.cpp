/*
 * Fills the shape list and the four parameter combos of a page and connects them to one callback,
 * and gives the place of the shape picture in pixels. Initial selections are made before
 * connecting, so setting up does not call the callback.
 */
#include "dialogs/pads/shape_page_controls.h"

#include <QComboBox>

#include <memory>

#include "dialogs/pads/standard_shape_pictures.h"
#include "services/icon_combo.h"

namespace {

constexpr ui::dlu_rect picture_place{72, 8, 82, 52};
// The first ratio of a row is the one initially selected.
constexpr const char* xy_ratios[] = {"1 / 3", "1 / 4", "1 / 5", "1 / 2"};
constexpr const char* ab_ratios[] = {"1 / 4", "1 / 3", "1 / 5", "1 / 2"};

}  // namespace

void SetUpShapeControls(ui::dlg_base& page, int list_id, std::span<const int, 4> parameter_ids,
                        const StandardShapeTable* shapes, int kept, const std::function<void()>& changed) {
    for (std::size_t i = 0; i < 4; ++i) {
        auto* c = qobject_cast<QComboBox*>(page.item(parameter_ids[i]));
        c->setEditable(true);
        for (const char* r : i < 2 ? xy_ratios : ab_ratios) c->addItem(QString::fromLatin1(r));
        c->setCurrentIndex(0);
        QObject::connect(c, &QComboBox::currentTextChanged, &page, changed);
    }
    auto* list = static_cast<CSmallIconComboBox*>(page.item(list_id));
    if (shapes)
        for (const StandardShape& s : shapes->entries) {
            auto data = std::make_unique<IconComboItem>();
            data->picture = StandardShapePicture(s);
            list->add_item(std::move(data));
        }
    // Without a table nothing is added, and a kept index at or past the count selects nothing.
    list->setCurrentIndex(kept < list->count() ? kept : -1);
    // Unlike the combos' text signal, activated comes only from the user's choice, not from a
    // selection made by code.
    QObject::connect(list, &QComboBox::activated, &page, changed);
}

QRect ShapePicturePlace() {
    return {ui::dlu_to_px_x(picture_place.x), ui::dlu_to_px_y(picture_place.y), ui::dlu_to_px_x(picture_place.w),
            ui::dlu_to_px_y(picture_place.h)};
}
