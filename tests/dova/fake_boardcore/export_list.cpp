// Prints the names fake_boardcore.so must export, one a line: the bound
// rows of boardcore's export table and the fake's control entry.
#include <cstdio>

#include "common/boardcore_api.h"

int main() {
    for (const auto& row : boardcore_export_rows)
        if (row.role != boardcore_export_role::unbound)
            std::printf("%.*s\n", static_cast<int>(row.name.size()), row.name.data());
    std::printf("fake_boardcore_control\n");
    return 0;
}
