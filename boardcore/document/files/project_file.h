#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/boardcore_api.h"
#include "document/work/pcb_work.h"

namespace dova::boardcore {

// The host's own sections after the board block: the writer _saveLLHfile
// and the reader _readLLHfile stored last (null: none). Process-wide; one
// project is read or written at a time.
extern std::atomic<project_section_writer> project_writer;
extern std::atomic<project_section_reader> project_reader;

// The tag every save writes.
inline constexpr std::string_view project_tag = "GBR5.6";
inline constexpr size_t project_tag_bytes = 6;

// What a binary project's six-byte tag says the file holds. Only the
// first three bytes, the fourth and the sixth count.
struct project_form {
    bool known = false;     // "GBR..." at all: else nothing is read
    bool packages = false;  // a package table and parts precede the block
    int32_t layer_variant = 3;
    bool trace_labels = false;
    bool text_style = false;
    bool layer_extra = false;
    bool project_56 = false;
};
project_form project_form_of(std::string_view tag);

// How much a read has appended to a document, so that a failed read can
// take it back: the counts before it and the package table's binding.
// Test points are replaced by the descriptor companion file, so they are
// kept whole.
struct document_mark {
    size_t packages = 0;
    size_t parts = 0;
    size_t tables = 0;
    size_t layers = 0;
    gbr_dcode_table* package_dcodes = nullptr;
    std::vector<reader_test_point> test_points;
    std::vector<test_point_record> test_point_records;
};
document_mark mark_document(const pcb_work& w);
// Removes what was appended since the mark (parts before the packages they
// name, the package binding before the tables) and restores the test
// points. Apertures added to the shared table are not counted here: the
// readers that add to it check their input first.
void roll_back(pcb_work& w, const document_mark& mark);

// The binary project as bytes in memory: what save_project writes (false
// when a record or the host's writer failed), and what read_project reads
// from a file's bytes (true when the read failed; the document is then as
// it was, and name is the file named in the trace line). A file shorter
// than its six-byte tag fails; one of another tag reads nothing but the
// host's sections and succeeds.
bool write_project_image(pcb_work& w, std::string& out);
bool read_project_image(pcb_work& w, const std::string& bytes, const char* name);

// The descriptor form (pcb_work::read_project with a mode other than 0):
// true when it failed, the document then as it was.
bool read_project_descriptor(pcb_work& w, const char* path);

// One line on standard output naming the file and where its read stopped.
void trace_read_failure(const char* path, int64_t offset);

}  // namespace dova::boardcore
