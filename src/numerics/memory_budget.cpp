#include "numerics/memory_budget.h"

#include "numerics/number_text.h"

#include <sys/resource.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdio>
#include <limits>

namespace kestrane {

std::uint64_t PhysicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

std::uint64_t LimitedMemoryRoom()
{
    constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
    const auto limitOf = [](int resource) {
        rlimit l {};
        if (::getrlimit(resource, &l) != 0 || l.rlim_cur == RLIM_INFINITY)
            return kNone;
        return static_cast<std::uint64_t>(l.rlim_cur);
    };
    const std::uint64_t space = limitOf(RLIMIT_AS);
    const std::uint64_t data = limitOf(RLIMIT_DATA);
    if (space == kNone && data == kNone)
        return kNone;
    // What the process maps now, in pages: all of it, and its data and stack.
    unsigned long long size = 0, resident = 0, shared = 0, text = 0, lib = 0, dataPages = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%llu %llu %llu %llu %llu %llu", &size, &resident, &shared, &text, &lib,
                        &dataPages) != 6)
            size = dataPages = 0;
        std::fclose(f);
    }
    const long page = ::sysconf(_SC_PAGE_SIZE);
    const std::uint64_t pageBytes = page > 0 ? static_cast<std::uint64_t>(page) : 4096;
    const auto left = [](std::uint64_t limit, std::uint64_t used) {
        return limit == kNone ? kNone : limit > used ? limit - used : 0;
    };
    return std::min(left(space, size * pageBytes), left(data, dataPages * pageBytes));
}

std::uint64_t ModelMemoryBudget()
{
    const std::uint64_t physical = PhysicalMemoryBytes();
    return std::min(physical > 0 ? physical / 2 : std::uint64_t(4) << 30, LimitedMemoryRoom());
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
