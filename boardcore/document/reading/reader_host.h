#pragma once

#include <cstdint>

#include "common/plugin_contract.h"

namespace dova::boardcore {

class pcb_work;

// One read of a file into the document through the reader plug-in of the
// type (1 Gerber, 5 ODB++, 6 DXF/DWG, 7 IPC-2581, 10 drill). The path is
// handed to the plug-in's _AB unchanged (UTF-16 for types 1 and 10, code
// page 936 for the others). options is the caller's record: for types 1
// and 10 the read settings (GerberReadOptions, DrillReadOptions), whose
// layer kind, colour and draw flag new layers take; for type 5 the step
// chooser, which slot 28 calls from now on; for 6 and 7 the plug-in's own.
//
// Returns the plug-in's result, or 0 with the document and the reader
// state untouched when the type has no plug-in or its plug-in cannot be
// loaded or lacks an entry. A type-5, 6 or 7 read leaves reader_state at
// reader_plugin; a type-1 or 10 read returns it to reader_idle. The
// plug-in is unloaded afterwards, except a DXF/DWG one, which is kept for
// cad_read_again and cad_read_end.
int32_t read_with_plugin(pcb_work& work, const void* path, host_progress_fn progress, int32_t type,
                         void* options);

// The DXF/DWG plug-in kept after its read. cad_read_again emits its
// drawing into the document again at the scale (_AB_add); cad_read_end
// ends the import (_AB_end) and unloads it. Both give the plug-in's
// result, or 0 and call nothing when no plug-in is kept.
bool cad_plugin_kept();
int32_t cad_read_again(pcb_work& work, double scale);
int32_t cad_read_end();

}  // namespace dova::boardcore
