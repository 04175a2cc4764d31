/*
 * Holds the one settings instance, built thread-safely on first use.
 */
#include "frame/library_state.h"

namespace polycalc {

library_settings& settings() {
    static library_settings instance;
    return instance;
}

}  // namespace polycalc
