#include "numerics/memory_budget.h"

#include "numerics/number_text.h"

#include <unistd.h>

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

std::string MemorySizeText(double bytes)
{
    // Our own number text: the C library's would follow the process locale.
    if (bytes >= 1e9)
        return ValueToStrFixed(bytes / 1e9, 1) + " GB";
    return ValueToStrFixed(bytes / 1e6, 0) + " MB";
}

} // namespace kestrane
