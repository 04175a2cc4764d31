#pragma once

// The exports whose work belongs to the nets, parts and checks engine or to
// the outputs and machine files of boardcore, neither of which is built yet,
// in one table. Each is exported so that the program binds and starts, and
// answers with its row's failure or neutral result without changing the
// document: 0, -1, false, 0.0 or null; an out count of a list becomes 0 and
// an out list pointer null (other out-arguments are left as they are); the
// host's callbacks are never called. When the work lands, its row leaves the
// table for a shell of its own.
//
// X(name, result, parameters, answer, the work it waits for)
// The parameters are the row's in common/boardcore_api.h; those the answer
// writes are named.

// clang-format off
#define BOARDCORE_PENDING_EXPORTS(X)
// clang-format on
