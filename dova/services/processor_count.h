#pragma once

// The number of logical processors, at least 1 even when the system does
// not say.
int GetProcessorCount();
