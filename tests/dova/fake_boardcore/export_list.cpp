// Prints the entries the program binds, one a line: the bound rows of
// boardcore's export table. fake_boardcore.so exports these and its control
// entry (control.exports); the end-to-end scripts put the forwarding shim in
// front of the built boardcore.so while it lacks any of them, so the list
// holds nothing the real library never exports.
#include <cstdio>

#include "common/boardcore_api.h"

int main() {
    for (const auto& row : boardcore_export_rows)
        if (row.role != boardcore_export_role::unbound)
            std::printf("%.*s\n", static_cast<int>(row.name.size()), row.name.data());
    return 0;
}
