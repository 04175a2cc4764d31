#pragma once

// Marks a flat C entry that another deliverable binds by name at run time.
// Everything else is built with hidden visibility.
#define DOVA_EXPORT extern "C" __attribute__((visibility("default")))
