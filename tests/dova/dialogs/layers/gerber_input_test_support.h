#pragma once

// What the Gerber and drill input dialog's tests share: a file dialog and
// message boxes that answer from a script, and the readers' detectors of
// the program folder.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fs/fs.h"
#include "services/gbk_text.h"
#include "services/library_bindings.h"
#include "ui/seams.h"

namespace dova::test {

// Open dialogs answered from a queue of file lists; every request is kept.
class scripted_file_choice final : public ui::file_dialogs {
public:
    struct request {
        QWidget* parent = nullptr;
        QString caption, folder, filter;
    };
    std::vector<request> asked;
    struct choice {
        bool cancelled = false;
        QStringList names;
    };
    std::deque<choice> answers;

    void cancel() { answers.push_back({true, {}}); }

    void answer(const std::vector<std::filesystem::path>& files) {
        QStringList names;
        for (const auto& f : files) names << QString::fromStdString(f.string());
        answers.push_back({false, names});
    }
    std::optional<QStringList> open_files(QWidget* parent, const QString& caption, const QString& folder,
                                          const QString& filter) override {
        asked.push_back({parent, caption, folder, filter});
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected file dialog";
            return std::nullopt;
        }
        const choice a = answers.front();
        answers.pop_front();
        if (a.cancelled) return std::nullopt;
        return a.names;
    }
    std::optional<QString> open_file(QWidget*, const QString&, const QString&, const QString&) override {
        ADD_FAILURE() << "unexpected single-file dialog";
        return std::nullopt;
    }
    std::optional<QString> save_file(QWidget*, const QString&, const QString&, const QString&,
                                     const QString&) override {
        ADD_FAILURE() << "unexpected save dialog";
        return std::nullopt;
    }
    std::optional<QString> choose_folder(QWidget*, const QString&, const QString&) override {
        ADD_FAILURE() << "unexpected folder dialog";
        return std::nullopt;
    }
};

// Message boxes answered OK, each kept with its owner and caption.
class recorded_boxes final : public ui::message_box {
public:
    struct box {
        QWidget* parent = nullptr;
        QString text, caption;
    };
    std::vector<box> shown;
    int show(QWidget* parent, const QString& text, const QString& caption, ui::box_buttons) override {
        shown.push_back({parent, text, caption});
        return ui::id_ok;
    }
};

// The program folder's readers, bound once for the test program.
inline const LibraryBindings& program_readers() {
    static LibraryBindings bindings(WideToGbk(platform::program_folder().u16string()), [](std::string_view) {});
    bindings.BindGerberreadLibrary();  // each binds once
    bindings.BindDrillreadLibrary();
    return bindings;
}

}  // namespace dova::test
