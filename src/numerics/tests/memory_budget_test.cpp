// The memory a model or an open may take follows the limits the process runs under: a child
// process given an address-space limit 1 GB above what it maps finds about 1 GB of room, and the
// budget keeps within it.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "numerics/memory_budget.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

// Bytes the process maps now (the first figure of /proc/self/statm).
std::uint64_t mappedBytes()
{
    unsigned long long pages = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return pages * std::uint64_t(::sysconf(_SC_PAGE_SIZE));
}

TEST(MemoryBudget, AnAddressSpaceLimitBoundsTheBudget)
{
    constexpr std::uint64_t kGB = std::uint64_t(1) << 30;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The data limit as high as it goes, so that the address space alone decides.
        rlimit data {};
        if (::getrlimit(RLIMIT_DATA, &data) == 0) {
            data.rlim_cur = data.rlim_max;
            ::setrlimit(RLIMIT_DATA, &data);
        }
        rlimit limit {};
        limit.rlim_cur = limit.rlim_max = rlim_t(mappedBytes() + kGB);
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(2);
        const std::uint64_t room = LimitedMemoryRoom();
        const std::uint64_t budget = ModelMemoryBudget();
        // A little of the room goes to what the look itself maps.
        ::_exit(room <= kGB + kGB / 64 && room > kGB - kGB / 8 && budget <= room ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace KESTRANE_UNITY_ID
} // namespace kestrane
