#pragma once
// Private work data of the inversion's normal-matrix products (jacobian.cpp) and the smoothness
// operator in flat arrays (smoothness.cpp).

#include <vector>

#include "engine/res_forward_invers.h"
#include "jacobian_kernel.h"

namespace kestrane {

// The L1 smoothness operator at one model, one row per parameter: row k adds
// factor x ((diag[k] u[k] - sum of weight x u[other]) (x 2 for an uncovered seismic block) /
// scale[k]) x robust[k] to r[k], with u[j] = scale[j] v[j] (jacobian_kernel's smooth kernel
// applies it). The link sums and weights are those the operator forms link by link, computed once
// and added in the same order, so a product gives the same numbers as the link-by-link form.
struct SmoothnessRows {
    enum Kind : unsigned char { None, Model, Partner, PartnerUncovered };
    int rows = 0; // the vectors' length it serves; 0: no smoothness rows
    std::vector<unsigned char> kind;
    std::vector<int> first; // rows + 1: links of row k are first[k] .. first[k + 1] - 1
    std::vector<int> other;
    std::vector<double> weight;
    std::vector<double> diag;
    std::vector<double> scale; // per parameter: StepScales, 1 beyond them
    std::vector<double> robust;

    jacobian_kernel::SmoothRowsData data() const
    {
        return {kind.data(), first.data(), other.data(), weight.data(), diag.data(), scale.data(), robust.data()};
    }
};

struct ResForwardInvers::ProductWork {
    int params = 0;                   // ParamCount when prepared
    int length = 0;                   // padded length of every column; 0: columns of unequal length
    std::vector<const float *> columns;
    std::vector<int> bounds;          // parts + 1: part w takes the columns bounds[w] .. bounds[w + 1] - 1
    std::vector<TSSEVector> partial;  // [vector x parts + part]: the first pass's sums
    std::vector<float> weights;       // [vector x params + i]: v[i] x ColumnScales[i]
    std::vector<float> interleaved;   // the vectors of a pass for the smoothness rows
    SmoothnessRows smooth;            // with smoothing in the L1 norm
};

} // namespace kestrane
