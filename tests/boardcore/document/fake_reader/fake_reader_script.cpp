/*
 * Holds the single script and the single log through which a test and the plug-ins it loads
 * communicate.
 */
#include "fake_reader_script.h"

namespace dova::test {

namespace {
fake_reader_script current_script;
}

void set_fake_reader_script(fake_reader_script script) { current_script = std::move(script); }

int32_t run_fake_reader_script(fake_reader_read& read) { return current_script ? current_script(read) : 1; }

fake_reader_log& fake_log() {
    static fake_reader_log log;
    return log;
}

}  // namespace dova::test
