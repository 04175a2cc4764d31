#include <cstdio>

// The window program grows on this entry; for now it only says what it is.
int main(int argc, char** argv) {
    std::printf("DOVA %s\n", DOVA_VERSION);
    for (int i = 1; i < argc; ++i) std::printf("queued: %s\n", argv[i]);
    return 0;
}
