/*
 * Builds a Gerber text of a requested size by repeating one block of drawing commands at changing
 * positions, with no randomness, so equal sizes give equal bytes.
 */
#include "generated_inputs.h"

#include <cstdio>

namespace dova::test {

std::string board_like_gerber(std::size_t min_bytes) {
    std::string s = "%FSLAX36Y36*%\n%MOMM*%\n%AMTHERMAL*7,0,0,$1,$2,0.2,45*%\n%ADD10C,0.25*%\n%ADD11R,1.5X0.8*%\n"
                    "%ADD12THERMAL,1.6X1.0*%\n%ADD13O,1.2X0.6*%\nG75*\n";
    char line[1024];
    for (long i = 0; s.size() < min_bytes; ++i) {
        // Coordinates count millionths of a millimetre, so the remainders keep block origins
        // within 300 x 200 mm. Block 1 starts at x 7919, y 104729, that is 0.007919 and 0.104729
        // mm.
        const long x = (i * 7919) % 300000000, y = (i * 104729) % 200000000;
        std::snprintf(line, sizeof line,
                      "D10*\nX%ldY%ldD02*\nX%ldY%ldD01*\nX%ldY%ldD01*\nG03X%ldY%ldI500000J0D01*\nG01*\n"
                      "D11*\nX%ldY%ldD03*\nD12*\nX%ldY%ldD03*\nD13*\nX%ldY%ldD03*\n"
                      "G36*\nX%ldY%ldD02*\nX%ldY%ldD01*\nX%ldY%ldD01*\nX%ldY%ldD01*\nG37*\n",
                      x, y, x + 2000000, y, x + 2000000, y + 1500000, x + 3000000, y + 2500000, x + 100000,
                      y + 400000, x + 300000, y + 400000, x + 500000, y + 400000, x, y + 5000000, x + 900000,
                      y + 5000000, x + 900000, y + 5600000, x, y + 5000000);
        s += line;
    }
    return s + "M02*\n";
}

}  // namespace dova::test
