// The grouped kernels of the Jacobian product, each instruction set the processor runs, against
// sums in double precision: column counts that leave one to three columns over a group of four,
// and lengths that leave a tail over the vector width.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "../jacobian_kernel.h"

using namespace kestrane;

namespace {

struct Available {
    const char *name;
    jacobian_kernel::Kernels kernels;
    bool runs;
};

std::vector<Available> available()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    return {{"base", jacobian_kernel::kernelsBase(), true},
            {"avx2", jacobian_kernel::kernelsAvx2(),
             __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")},
            {"avx512", jacobian_kernel::kernelsAvx512(),
             static_cast<bool>(__builtin_cpu_supports("avx512f"))}};
#else
    return {{"base", jacobian_kernel::kernelsBase(), true}};
#endif
}

} // namespace

TEST(JacobianKernels, BothPassesAgreeWithDoubleSums)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (const Available &k : available()) {
        if (!k.runs || k.kernels.accumulate == nullptr)
            continue;
        for (const int count : {1, 3, 4, 7, 9})
            for (const int n : {4, 20, 36, 260}) {
                std::vector<std::vector<float>> columns(
                    static_cast<std::size_t>(count),
                    std::vector<float>(static_cast<std::size_t>(n)));
                std::vector<const float *> pointers;
                for (auto &c : columns) {
                    for (float &x : c)
                        x = u(gen);
                    pointers.push_back(c.data());
                }
                std::vector<float> a(static_cast<std::size_t>(count)),
                    scale(static_cast<std::size_t>(count));
                for (std::size_t i = 0; i < a.size(); ++i) {
                    a[i] = u(gen);
                    scale[i] = 1.0f + u(gen);
                }
                std::vector<float> sum(static_cast<std::size_t>(n));
                for (float &x : sum)
                    x = u(gen);
                std::vector<double> expected(sum.begin(), sum.end());
                for (int i = 0; i < count; ++i)
                    for (int j = 0; j < n; ++j)
                        expected[static_cast<std::size_t>(j)] +=
                            static_cast<double>(a[static_cast<std::size_t>(i)])
                            * columns[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];

                k.kernels.accumulate(sum.data(), pointers.data(), a.data(), count, n);
                for (int j = 0; j < n; ++j)
                    ASSERT_NEAR(sum[static_cast<std::size_t>(j)],
                                expected[static_cast<std::size_t>(j)], 1e-5 * count)
                        << k.name << " count " << count << " n " << n << " element " << j;

                std::vector<float> out(static_cast<std::size_t>(count), -1.0f);
                k.kernels.dots(out.data(), pointers.data(), scale.data(), sum.data(), count, n);
                for (int i = 0; i < count; ++i) {
                    double dot = 0.0;
                    for (int j = 0; j < n; ++j)
                        dot +=
                            static_cast<double>(
                                columns[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)])
                            * sum[static_cast<std::size_t>(j)];
                    ASSERT_NEAR(out[static_cast<std::size_t>(i)],
                                scale[static_cast<std::size_t>(i)] * dot, 1e-5 * n)
                        << k.name << " count " << count << " n " << n << " column " << i;
                }
            }
    }
}
