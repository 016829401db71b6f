#pragma once
// How much memory one calculation may ask for. On Linux an allocation far beyond the machine's
// memory usually succeeds and the process is killed later when the pages are touched, so large
// arrays are estimated and refused before they are allocated.

#include <cstdint>
#include <string>

namespace kestrane {

// The machine's physical memory in bytes; 0 when the system does not tell.
std::uint64_t PhysicalMemoryBytes();

// The most one model's dense arrays may take: half the physical memory, or 4 GB when unknown.
std::uint64_t ModelMemoryBudget();

// A byte count for a message: "3.4 GB", "512 MB".
std::string MemorySizeText(double bytes);

} // namespace kestrane
