// ProcessMemory: the allocator told to keep the memory it frees, for a server that re-reads a whole script at each change.
#pragma once

namespace lsp {

// Each change of a large script allocates and frees megabytes; handed back
// to the system and taken again, every page costs a fault, and those faults
// cost more than the reading itself. Called once at start; does nothing
// where the C library has no such setting.
void KeepFreedMemory();

}  // namespace lsp
