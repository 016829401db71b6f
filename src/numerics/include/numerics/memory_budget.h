#pragma once
// How much memory one calculation may ask for. On Linux an allocation far beyond the machine's
// memory usually succeeds and the process is killed later when the pages are touched, so large
// arrays are estimated and refused before they are allocated.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace kestrane {

// The machine's physical memory in bytes; 0 when the system does not tell.
std::uint64_t PhysicalMemoryBytes();

// What the process may still map under its address-space and data limits (`ulimit -v`,
// `ulimit -d`); the largest value when neither is set.
std::uint64_t LimitedMemoryRoom();

// The most one model's dense arrays, or one open of a data file, may take: half the physical
// memory (4 GB when unknown), never more than the room the process's limits leave.
std::uint64_t ModelMemoryBudget();

// Asks the system to back the whole 2 MB pages inside [data, data + bytes) with huge pages: the
// array is then touched for the first time with a fault per 2 MB, not per 4 KB. A hint only, given
// for 32 MB or more, or an array that starts on a 2 MB page (see HugePageAllocator).
void AdviseHugePages(const void *data, std::size_t bytes);

// An allocator for blocks that are filled once, front to back: a block of 2 MB or more starts on
// a 2 MB boundary and is advised as above; its owner takes the advice back before freeing it (the
// range may stay in the C library's heap). Smaller requests are ordinary ones.
template <class T> struct HugePageAllocator {
    using value_type = T;
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;

    HugePageAllocator() = default;
    template <class U> HugePageAllocator(const HugePageAllocator<U> &) noexcept {}

    T *allocate(std::size_t n)
    {
        if (n * sizeof(T) < kHugePage)
            return std::allocator<T>().allocate(n);
        void *p = ::operator new(n * sizeof(T), std::align_val_t(kHugePage));
        AdviseHugePages(p, n * sizeof(T));
        return static_cast<T *>(p);
    }
    void deallocate(T *p, std::size_t n) noexcept
    {
        if (n * sizeof(T) < kHugePage)
            std::allocator<T>().deallocate(p, n);
        else
            ::operator delete(p, std::align_val_t(kHugePage));
    }
    template <class U> friend bool operator==(HugePageAllocator, HugePageAllocator<U>) { return true; }
};

// A byte count for a message: "3.4 GB", "512 MB".
std::string MemorySizeText(double bytes);

} // namespace kestrane
