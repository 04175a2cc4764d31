#pragma once

#include <QComboBox>
#include <QIcon>
#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

// The data of a picture combo item: drawn in place of its (empty) text.
struct IconComboItem {
    QIcon icon;          // may be null
    int32_t number = 0;  // the owner's
    QImage picture;      // may be null; drawn in preference to the icon
};

// A combo box showing a picture per item, in rows of fixed height. It owns
// the items' data and frees each with its item.
class CSmallIconComboBox : public QComboBox {
    Q_OBJECT
public:
    // The combo box's error value, which some owners store as item data.
    static constexpr quintptr no_item_data = 0xFFFFFFFF;

    int item_height() const { return item_height_; }
    // Adds an item with an empty text carrying the data; gives its index.
    int add_item(std::unique_ptr<IconComboItem> data);
    // The data of an item, null for items without (or with foreign) data.
    const IconComboItem* item_data(int index) const;
    // Draws the item's picture or icon into its rectangle at (left, top).
    virtual void draw_content(QPainter& painter, const QRect& item, const IconComboItem& data) const = 0;
    // Draws an item: the background (highlight when selected, else white),
    // then its content unless it has no data.
    void draw_item(QPainter& painter, const QRect& item, int index, bool selected) const;

protected:
    CSmallIconComboBox(int item_height_px, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;

private:
    void release_rows(int first, int last);

    int item_height_;
    std::vector<std::unique_ptr<IconComboItem>> owned_;
};

// Pictures in 59 × 32 (icons 32 × 32) one pixel inside rows 34 high.
class CLargeIconComboBox : public CSmallIconComboBox {
    Q_OBJECT
public:
    static constexpr int height_px = 34;
    explicit CLargeIconComboBox(QWidget* parent = nullptr);
    void draw_content(QPainter& painter, const QRect& item, const IconComboItem& data) const override;
};

// Pictures in 51 × 18 at the corner of rows 18 high; icons are not drawn.
class CLargeIconComboBox_c : public CSmallIconComboBox {
    Q_OBJECT
public:
    static constexpr int height_px = 18;
    explicit CLargeIconComboBox_c(QWidget* parent = nullptr);
    void draw_content(QPainter& painter, const QRect& item, const IconComboItem& data) const override;
};
