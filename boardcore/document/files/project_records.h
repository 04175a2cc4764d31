#pragma once

#include "document/parts/pcb_package.h"
#include "document/parts/pcb_part.h"
#include "model/record_stream.h"

namespace dova::boardcore {

// The package and part records of the project file. Writers always write
// the newest layout; readers take the package mount kind and the part's
// second stored int only while read_project_56 is on (otherwise the
// package keeps mount_unset and the part -1).

// The package count and one record per package; each pin's pads as a
// sub-layer record. Numbers the packages 1, 2, ... as the part records
// name them.
void write_package_table(record_writer& out, package_table& table);
// Appends the packages, bound to the table's aperture table. False at the
// first damaged record; the packages read before it stay.
bool read_package_table(record_reader& in, package_table& table);

// The part's package number is its package's number (write_package_table),
// 0 without a package.
void write_part_record(record_writer& out, const pcb_part& part);
// Fills the part; its package number goes to package_number for the caller
// to resolve.
bool read_part_record(record_reader& in, pcb_part& part);

}  // namespace dova::boardcore
