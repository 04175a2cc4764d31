/*
 * Counts logical processors, turning the library's 0 for unknown into 1.
 */
#include "services/processor_count.h"

#include <algorithm>
#include <thread>

int GetProcessorCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }
