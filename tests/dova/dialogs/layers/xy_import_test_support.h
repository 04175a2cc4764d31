/*
 * Lets a test answer file dialogs without a window. The test fills the queue before the code under
 * test asks; an open request is logged first and then takes the front answer. An empty queue, or a
 * dialog of another sort, records a failure and yields nullopt, so the test goes on and is
 * reported as failed at its end.
 */
#pragma once

#include <QString>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/seams.h"

namespace dova::test {

// The open dialog of the placement import answered from a list, one path
// per request; each request kept as "caption|filter". Other file dialogs
// fail the test.
class scripted_open_file final : public ui::file_dialogs {
public:
    std::deque<QString> answers;
    std::vector<std::string> asked;

    std::optional<QString> open_file(QWidget*, const QString& caption, const QString&, const QString& filter) override {
        asked.push_back((caption + "|" + filter).toStdString());
        if (answers.empty()) {
            // ADD_FAILURE, since FAIL and the ASSERT macros return void and do not compile in a
            // function with a result.
            ADD_FAILURE() << "unexpected open dialog";
            return std::nullopt;
        }
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QStringList> open_files(QWidget*, const QString&, const QString&, const QString&) override {
        return unexpected<QStringList>("open files");
    }
    std::optional<QString> save_file(QWidget*, const QString&, const QString&, const QString&,
                                     const QString&) override {
        return unexpected<QString>("save");
    }
    std::optional<QString> choose_folder(QWidget*, const QString&, const QString&) override {
        return unexpected<QString>("folder");
    }

private:
    template <class T>
    static std::optional<T> unexpected(const char* which) {
        ADD_FAILURE() << "unexpected " << which << " dialog";
        return std::nullopt;
    }
};

}  // namespace dova::test
