#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/plugin_contract.h"

// The channel between a test and the fake reader plug-ins: the test sets a
// script, the plug-in the host loads replays it inside _AB with the
// callbacks the host handed over. Test and plug-ins share this one library,
// so the plug-in reaches the script the test set.

#define FAKE_READER_API __attribute__((visibility("default")))

namespace dova::test {

// What one fake read received from the host.
struct fake_reader_read {
    std::string registration;  // "RBK_NW1", "AC_ex2", "AC" or "AC_cad"
    reader_callbacks callbacks;
    std::vector<void*> table;  // the _RBK_NW1 table as handed over; empty otherwise
    const void* path = nullptr;
    void* work = nullptr;
    void* options = nullptr;
    std::string host_folder;
};

// Replayed by every later _AB; its result is _AB's. None set: _AB gives 1.
using fake_reader_script = std::function<int32_t(fake_reader_read&)>;
FAKE_READER_API void set_fake_reader_script(fake_reader_script script);
FAKE_READER_API int32_t run_fake_reader_script(fake_reader_read& read);

// Set by the plug-ins.
struct fake_reader_log {
    int reads = 0;           // _AB calls
    int read_again = 0;      // _AB_add calls
    double again_scale = 0;  // the scale of the last one
    int read_end = 0;        // _AB_end calls
    fake_reader_read last;   // what the last _AB received
};
FAKE_READER_API fake_reader_log& fake_log();

}  // namespace dova::test
