#pragma once
// How much memory one calculation may ask for. On Linux an allocation far beyond the machine's
// memory usually succeeds and the process is killed later when the pages are touched, so large
// arrays are estimated and refused before they are allocated.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrane {

// The machine's physical memory in bytes; 0 when the system does not tell.
std::uint64_t PhysicalMemoryBytes();

// The most one model's dense arrays may take: half the physical memory, or 4 GB when unknown.
std::uint64_t ModelMemoryBudget();

// Asks the system to back the whole 2 MB pages inside [data, data + bytes) with huge pages: an
// array of hundreds of megabytes is then touched for the first time with a fault per 2 MB, not
// per 4 KB. A hint only; nothing happens where the system has no such pages.
void AdviseHugePages(const void *data, std::size_t bytes);

// A byte count for a message: "3.4 GB", "512 MB".
std::string MemorySizeText(double bytes);

} // namespace kestrane
