// Writes the LMD stencil job template:
//   lmd_demo_gen out/lmd.demo
// 261 bytes: a format text at byte 0, the generator text slot at bytes 54
// to 82 (the job writer puts its generator text there), and zero bytes
// from 128 on. The job readers skip the first 128 bytes and take each zero
// byte after them as a tag without payload, so the 72 header bytes a job
// copies past them read as nothing.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr std::size_t template_bytes = 261;
constexpr std::size_t generator_offset = 54;
constexpr std::size_t generator_slot = 29;
constexpr std::size_t reader_skips = 128;
constexpr char format_text[] = "DOVA LMD stencil job 1.0";
constexpr char generator_text[] = "DOVA V1.0";

static_assert(sizeof format_text - 1 < generator_offset);
static_assert(sizeof generator_text - 1 <= generator_slot);
static_assert(generator_offset + generator_slot <= reader_skips);

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lmd_demo_gen <output file>\n");
        return 2;
    }
    std::string bytes(template_bytes, '\0');
    std::memcpy(bytes.data(), format_text, sizeof format_text - 1);
    std::memcpy(bytes.data() + generator_offset, generator_text, sizeof generator_text - 1);

    // Written beside the target and renamed over it, so that a build never
    // leaves a short template behind.
    const std::filesystem::path target = argv[1];
    const std::filesystem::path temp = target.string() + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        std::perror(temp.c_str());
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "lmd_demo_gen: cannot write %s\n", temp.c_str());
        std::remove(temp.c_str());
        return 1;
    }
    std::error_code error;
    std::filesystem::rename(temp, target, error);
    if (error) {
        std::fprintf(stderr, "lmd_demo_gen: cannot replace %s: %s\n", target.c_str(), error.message().c_str());
        return 1;
    }
    return 0;
}
