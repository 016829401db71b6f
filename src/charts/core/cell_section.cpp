/*
 * Turns one value per cell into one value per grid node, taking the area-weighted mean of the up
 * to four cells that meet there, and returns nullopt when the cell array does not fit the node
 * axes.
 */
#include "charts/core/cell_section.h"

namespace kestrane {

std::optional<ararofdoubleM> CellSectionNodes(const ararofdoubleM &cells, const arofdoubleM &xnodes,
                                              const arofdoubleM &znodes)
{
    if (xnodes.size() < 2 || znodes.size() < 2)
        return std::nullopt;
    const std::size_t nx = xnodes.size() - 1;
    const std::size_t nz = znodes.size() - 1;
    if (cells.size() != nx)
        return std::nullopt;
    for (const arofdoubleM &column : cells)
        if (column.size() != nz)
            return std::nullopt;
    ararofdoubleM nodes(nx + 1, arofdoubleM(nz + 1, 0.0));
    for (std::size_t i = 0; i <= nx; ++i)
        for (std::size_t j = 0; j <= nz; ++j) {
            double sum = 0.0;
            double weight = 0.0;
            // Cells (i, j), (i-1, j-1), (i, j-1), (i-1, j), each where it exists.
            const auto add = [&](std::size_t c, std::size_t r) {
                // The area may be negative: on an axis that descends throughout, the sign cancels
                // in sum / weight. Cells of 10 and 20 with areas 1 and 3 give 70 / 4 = 17.5.
                const double a = (xnodes[c + 1] - xnodes[c]) * (znodes[r + 1] - znodes[r]);
                sum += a * cells[c][r];
                weight += a;
            };
            if (i < nx && j < nz)
                add(i, j);
            if (i > 0 && j > 0)
                add(i - 1, j - 1);
            if (i < nx && j > 0)
                add(i, j - 1);
            if (i > 0 && j < nz)
                add(i - 1, j);
            nodes[i][j] = weight != 0.0 ? sum / weight : 0.0;
        }
    return nodes;
}

} // namespace kestrane
