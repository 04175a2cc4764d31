/*
 * Builds an image over an anonymous private mapping, which the kernel hands out zeroed and fills
 * with memory on first write. The pixels start on a large page boundary inside the mapping, and
 * the mapping's record goes to the image as cleanup data, so the memory is unmapped when the last
 * image sharing it goes.
 */
#include "shell/view/image_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::size_t large_page = std::size_t(2) << 20;  // [bytes], the x86-64 large page

struct mapping {
    void* base = nullptr;
    std::size_t length = 0;  // [bytes]
};

void unmap(void* info) {
    const auto* m = static_cast<const mapping*>(info);
    munmap(m->base, m->length);
    delete m;
}

}  // namespace

QImage ZeroedImage(QSize size, QImage::Format format) {
    if (size.isEmpty()) return {};
    // A one-pixel image tells the format's bits per pixel; an invalid format makes it null.
    const QImage probe(1, 1, format);
    if (probe.isNull()) return {};
    const auto bytes_per_line = (static_cast<qsizetype>(size.width()) * probe.depth() + 31) / 32 * 4;
    const std::size_t bytes = static_cast<std::size_t>(bytes_per_line) * static_cast<std::size_t>(size.height());
    // Whole large pages, and one more so the pixels can start on a boundary.
    const std::size_t advised = (bytes + large_page - 1) & ~(large_page - 1);
    const std::size_t length = advised + large_page;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return {};
    // Rounds up to the next boundary: a base at 3 MiB gives a start at 4 MiB. The shift stays
    // below one large page, which the extra page in the length covers.
    const auto start = (reinterpret_cast<std::uintptr_t>(base) + large_page - 1) & ~(large_page - 1);
    auto* pixels = reinterpret_cast<uchar*>(start);
    madvise(pixels, advised, MADV_HUGEPAGE);  // advice only: small pages work the same
    // Keeps the address mmap returned, not the aligned one, since munmap has to release the whole
    // range.
    auto* info = new mapping{base, length};
    QImage image(pixels, size.width(), size.height(), bytes_per_line, format, unmap, info);
    if (image.isNull()) unmap(info);
    return image;
}
