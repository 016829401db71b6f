#include "numerics/memory_budget.h"

#include "numerics/number_text.h"

#include <unistd.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kestrane {

std::uint64_t PhysicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

std::uint64_t ModelMemoryBudget()
{
    const std::uint64_t physical = PhysicalMemoryBytes();
    return physical > 0 ? physical / 2 : std::uint64_t(4) << 30;
}

void AdviseHugePages(const void *data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    // The C library's allocator may keep an array under 32 MB in its heap (its threshold for
    // giving an array a mapping of its own rises up to that): advice there would outlive the
    // array, and the range it leaves would later be filled with whole 2 MB pages. Below that size
    // only blocks that start on a huge page are advised (HugePageAllocator's, whose owner, the
    // point table, takes the advice back when it gives a block up).
    constexpr std::size_t kOwnMapping = std::size_t(32) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    if (bytes < kOwnMapping && (begin & (kHuge - 1)) != 0)
        return;
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
    if (data == nullptr || last <= first)
        return;
    // Only whole huge pages inside the array: the advice never reaches a neighbour's memory.
    ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

std::string MemorySizeText(double bytes)
{
    // Our own number text: the C library's would follow the process locale.
    if (bytes >= 1e9)
        return ValueToStrFixed(bytes / 1e9, 1) + " GB";
    return ValueToStrFixed(bytes / 1e6, 0) + " MB";
}

} // namespace kestrane
