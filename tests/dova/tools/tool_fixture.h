#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_boardcore.h"
#include "recording_tool_host.h"
#include "services/main_settings.h"
#include "tools/tool_manager.h"

namespace dova::test {

// A manager over the recording fake boardcore, a recording host and overlay
// that share one journal, and a view of 400 x 300 pixels at 1/128 inch per
// pixel (exact in binary, so pixel and board values convert without noise).
class tool_fixture : public ::testing::Test {
public:
    static constexpr double px = 1.0 / 128;  // [inches per pixel]

protected:
    tool_fixture() {
        fake.reset();
        fill_boardcore_table(table);
        host.work = &work_token;
        fake.work(&work_token).view = {400, 300, px, 0.0, 0.0};
        manager.attach(host, overlay);
    }

    // Where the fake view shows the point of pixel (x, y).
    static geo_point board_of(double x, double y) { return {x * px, y * px}; }

    std::vector<std::string> fake_calls_named(const std::string& name) const {
        std::vector<std::string> out;
        for (const std::string& line : fake.log())
            if (line.rfind(name + "(", 0) == 0) out.push_back(line);
        return out;
    }
    static std::size_t position(const call_journal& journal, const std::string& line) {
        return static_cast<std::size_t>(std::find(journal.begin(), journal.end(), line) - journal.begin());
    }

    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    main_settings settings;
    int work_token = 0;
    call_journal journal;
    recording_tool_host host{&journal};
    recording_overlay overlay{&journal};
    tools::tool_manager manager{table, settings};
};

}  // namespace dova::test
