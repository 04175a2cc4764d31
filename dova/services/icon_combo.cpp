/*
 * Shows pictures in a combo box by storing the address of each item's data as a number in the
 * model, while owned_ holds the objects themselves. item_data follows such a number only after
 * finding it in owned_. The delegate paints the rows of the open list and paintEvent the closed
 * field; both go through draw_item, which leaves the content to the subclass's draw_content. Rows
 * about to be removed take their data with them.
 */
#include "services/icon_combo.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>

namespace {

// Has no alpha byte; QColor built from a QRgb ignores alpha and is opaque.
constexpr QRgb item_white = 0xFFFFFF;
// The frame around the selection field [px].
constexpr int field_frame_px = 3;

// The combo is its QObject parent and therefore deletes it.
class picture_delegate : public QStyledItemDelegate {
public:
    explicit picture_delegate(CSmallIconComboBox& combo) : QStyledItemDelegate(&combo), combo_(combo) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), combo_.item_height()};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        combo_.draw_item(*painter, option.rect, index.row(), (option.state & QStyle::State_Selected) != 0);
    }

private:
    CSmallIconComboBox& combo_;
};

}  // namespace

CSmallIconComboBox::CSmallIconComboBox(int item_height_px, QWidget* parent)
    : QComboBox(parent), item_height_(item_height_px) {
    setItemDelegate(new picture_delegate(*this));
    // Rows of 34 pixels give a box 40 high, rows of 18 one of 24.
    setFixedHeight(item_height_ + 2 * field_frame_px);
    // The signal must be the one sent before removal: afterwards the rows' stored addresses can no
    // longer be read, and their data would stay in owned_.
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { release_rows(first, last); });
}

int CSmallIconComboBox::add_item(std::unique_ptr<IconComboItem> data) {
    // Read before the move below empties data. A null pointer gives 0, which item_data treats as
    // no data.
    const auto key = reinterpret_cast<quintptr>(data.get());
    if (data) owned_.push_back(std::move(data));
    addItem(QString(), QVariant::fromValue(key));
    return count() - 1;
}

const IconComboItem* CSmallIconComboBox::item_data(int index) const {
    // An index out of range or a value of another kind converts to 0 and so gives null.
    const quintptr key = itemData(index).value<quintptr>();
    if (key == 0 || key == no_item_data) return nullptr;
    // Only data this combo owns is ever followed; any other value draws
    // like an item without data.
    const auto found = std::find_if(owned_.begin(), owned_.end(), [key](const auto& owned) {
        return reinterpret_cast<quintptr>(owned.get()) == key;
    });
    return found == owned_.end() ? nullptr : found->get();
}

void CSmallIconComboBox::release_rows(int first, int last) {
    for (int row = first; row <= last; ++row) {
        const IconComboItem* data = item_data(row);
        // Dropping the unique_ptr frees the data. The row keeps its number until it goes, but
        // item_data no longer finds an owner for it.
        std::erase_if(owned_, [data](const auto& owned) { return data && owned.get() == data; });
    }
}

void CSmallIconComboBox::draw_item(QPainter& painter, const QRect& item, int index, bool selected) const {
    // The painter also serves the other rows, so the hints and whatever draw_content changes must
    // not outlast this item.
    painter.save();
    painter.fillRect(item, selected ? palette().highlight() : QBrush(QColor(item_white)));
    if (const IconComboItem* data = item_data(index)) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        draw_content(painter, item, *data);
    }
    painter.restore();
}

void CSmallIconComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // Without a current item only the empty box is drawn.
    if (currentIndex() < 0) return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Centres the row in the field: 34 pixels in a field 38 high start 2 below its top. The
    // highlight here means keyboard focus.
    draw_item(painter, QRect(field.left(), field.top() + (field.height() - item_height_) / 2, field.width(),
                             item_height_),
              currentIndex(), hasFocus());
}

CLargeIconComboBox::CLargeIconComboBox(QWidget* parent) : CSmallIconComboBox(height_px, parent) {}

void CLargeIconComboBox::draw_content(QPainter& painter, const QRect& item, const IconComboItem& data) const {
    const QPoint at = item.topLeft() + QPoint(1, 1);
    if (!data.picture.isNull()) {
        // The picture is stretched to exactly this size; its proportions are not kept.
        painter.drawImage(QRect(at, QSize(59, 32)), data.picture);
    } else if (!data.icon.isNull()) {
        data.icon.paint(&painter, QRect(at, QSize(32, 32)));
    }
}

CLargeIconComboBox_c::CLargeIconComboBox_c(QWidget* parent) : CSmallIconComboBox(height_px, parent) {}

void CLargeIconComboBox_c::draw_content(QPainter& painter, const QRect& item, const IconComboItem& data) const {
    // An item that has only an icon shows just its background.
    if (!data.picture.isNull()) painter.drawImage(QRect(item.topLeft(), QSize(51, 18)), data.picture);
}
