#pragma once
// The sensitivity matrix of a cell mesh: for every cell and every station of the active method,
// the field the cell produces at the station for a unit cell value. The field of the mesh is
// linear in the cell values, so any model on the same mesh and stations costs only the product
// with this matrix.
//
// The builder works on plain inputs: the X nodes (already widened for infinite borders), a table
// of node depths and the stations. The caller computes node depths before the build, so nothing
// of the mesh is changed while the workers run.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "numerics/progress.h"
#include "survey/survey.h"

namespace kestrane {

class WorkerPool;

// 6.6732e-11 m^3 kg^-1 s^-2 for densities in g/cm^3, distances in metres and gravity in mGal.
inline constexpr double kGravityConstant = 0.0066732;

// Inducing-field constants of the magnetic kernel (susceptibility in 1e-4 CGS units).
struct InducingField {
    double cx = 0.0; // cos(I) * cos(Az - D)
    double sz = 0.0; // sin(I)
    double A = 0.0;  // T0 * cx * 1e-4
    double B = 0.0;  // T0 * sz * 1e-4

    // Angles in degrees: inclination I, declination D, azimuth Az of the profile's X axis;
    // intensity T0 in nT.
    static InducingField fromAngles(double inclination, double declination, double intensity,
                                    double azimuth);
};

// One datum of the active method: a station and what it measures.
struct ForwardStation {
    double x = 0.0;             // position along the line
    double depth = 0.0;         // depth below the model top, positive down (before the 1 mm lift)
    int comp = 0;               // component code as stored (gravcomp or magcomp)
    bool derivativeRow = false; // rowkind 99: horizontal difference over 0.1 m
};

// Node positions of the mesh as the kernel reads them.
struct ForwardMesh {
    std::span<const double> x;     // X nodes (columns + 1)
    std::span<const double> depth; // node depths, X node major: depth[i * zNodes + j]
    int zNodes = 0;                // Z nodes (rows + 1)

    int columns() const { return x.size() >= 2 ? static_cast<int>(x.size()) - 1 : 0; }
    int rows() const { return zNodes >= 2 ? zNodes - 1 : 0; }
};

// Cells x data in one contiguous block: row k (cell k = column * rows + row, top cell first in
// each column) holds one entry per datum. Rows start every pitch() entries, a multiple of eight,
// so that each row begins on a 64-byte boundary (the builder's full-vector stores).
class ForwardMatrix
{
public:
    ForwardMatrix() = default;

    // Sizes the matrix; entries are left as they are (the builder writes every one).
    void resize(int cells, int data);
    void clear();

    // No rows at all: the matrix is missing. A matrix of cells with no data is not empty.
    bool empty() const { return m_cells == 0; }
    int cellCount() const { return m_cells; }
    int dataCount() const { return m_data; }
    int pitch() const { return m_pitch; }

    std::span<double> row(int k)
    {
        return {m_values.get() + static_cast<std::size_t>(k) * m_pitch, static_cast<std::size_t>(m_data)};
    }
    std::span<const double> row(int k) const
    {
        return {m_values.get() + static_cast<std::size_t>(k) * m_pitch, static_cast<std::size_t>(m_data)};
    }
    double operator()(int k, int j) const { return m_values[static_cast<std::size_t>(k) * m_pitch + j]; }
    // The whole block: cellCount() rows of pitch() entries.
    double *data() { return m_values.get(); }
    const double *data() const { return m_values.get(); }

    bool operator==(const ForwardMatrix &other) const; // same shape and entries, bit for bit

    ForwardMatrix(const ForwardMatrix &other);
    ForwardMatrix &operator=(const ForwardMatrix &other);
    // A moved-from matrix is empty and can be resized like a new one.
    ForwardMatrix(ForwardMatrix &&other) noexcept;
    ForwardMatrix &operator=(ForwardMatrix &&other) noexcept;

private:
    struct FreeEntries {
        void operator()(double *p) const;
    };
    using Entries = std::unique_ptr<double[], FreeEntries>;
    static Entries allocateEntries(std::size_t n);

    // Not zero-filled on allocation: 40 MB of zeros that the builder overwrites at once would
    // cost more than a third of the build.
    Entries m_values;
    std::size_t m_capacity = 0;
    int m_cells = 0;
    int m_data = 0;
    int m_pitch = 0;
};

// Vector code path of the kernel. Automatic takes the fastest the processor offers; the others
// exist for tests and benchmarks and fall back to Automatic when the processor lacks them. Base
// is SSE2 on x86-64 and plain doubles elsewhere.
enum class ForwardKernel { Automatic, Base, Avx2, Avx512 };

bool forwardKernelAvailable(ForwardKernel kernel);

struct ForwardMatrixOptions {
    ForwardKernel kernel = ForwardKernel::Automatic;
};

// Fills `matrix` (resized to mesh cells x stations) with the field of every cell at every
// station. Method kGravity gives mGal per g/cm^3, kMagnetics nT per 1e-4 CGS unit (`field` is
// used only there). Rows are spread over `pool`; without workers the calling thread does the
// work, with the same numbers entry for entry. `progress` gets the stage text "Forward matrix
// calculation 40 %" with the fraction done as the percentage changes, and is pumped while the
// calling thread waits for the workers; at the end the stage text is cleared and the fraction
// goes back to 0. Every call is on the calling thread. A stop request does not end the build.
void BuildForwardMatrix(ForwardMatrix &matrix, const ForwardMesh &mesh,
                        std::span<const ForwardStation> stations, int method,
                        const InducingField &field, WorkerPool &pool, Progress &progress,
                        const ForwardMatrixOptions &options = {});

// "Forward matrix calculation " + percent + " %".
std::string ForwardMatrixProgressText(double done, double total);

} // namespace kestrane
