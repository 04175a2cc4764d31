#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "ui/seams.h"

namespace dova::test {

// Save dialogs answered with one chosen path; each one's caption and
// filter are kept. Other dialogs are cancelled.
class chosen_path final : public ui::file_dialogs {
public:
    explicit chosen_path(QString p) : path(std::move(p)) {}
    std::optional<QString> open_file(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QStringList> open_files(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    std::optional<QString> save_file(QWidget*, const QString& caption, const QString&, const QString& filter,
                                     const QString&) override {
        captions.push_back(caption + " | " + filter);
        return path;
    }
    std::optional<QString> choose_folder(QWidget*, const QString&, const QString&) override { return {}; }
    QString path;
    std::vector<QString> captions;
};

}  // namespace dova::test
