/*
 * Defines the process-wide switches for optional record fields; each starts off until a reader
 * sets it.
 */
#include "model/read_switches.h"

namespace dova::boardcore {

std::atomic<bool> read_trace_labels{false};
std::atomic<bool> read_trace_groups{false};
std::atomic<bool> read_text_style{false};
std::atomic<bool> read_layer_extra{false};
std::atomic<bool> read_project_56{false};

}  // namespace dova::boardcore
