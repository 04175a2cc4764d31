#pragma once

#include <QImage>

#include <filesystem>
#include <vector>

#include "services/dialog_texts.h"
#include "services/shape_order.h"
#include "ui/dlg_base.h"

class QListWidget;

// Chooses the order of the standard shapes: ">>" moves the marked shape of
// the left list to the end of the right one, "<<" moves it back, OK writes
// the order file. The order takes effect at the next start.
class CDialog_sort_init_shape : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 191;
    static constexpr int thumbnail_width = 85;   // [px]
    static constexpr int thumbnail_height = 60;  // [px]
    enum : int { id_unplaced = 223, id_chosen = 225, id_choose = 1029, id_unchoose = 1032 };

    // thumbnails[k - 1] pictures shape k; none leaves both lists empty.
    explicit CDialog_sort_init_shape(std::vector<QImage> thumbnails, QWidget* parent = nullptr);

    text_lookup lookup;  // empty: the program's language table
    std::filesystem::path order_file = ShapeOrderFilePath();

protected:
    void showEvent(QShowEvent* event) override;
    void on_command(int id) override;
    void on_ok() override;

private:
    void move_marked(int from_id);
    void refill(int from_id, int scrolled_row);
    void fill(QListWidget& list, const std::vector<int>& numbers);

    std::vector<QImage> thumbnails_;
    shape_order_edit edit_;
    bool initialised_ = false;
};
