#pragma once
// What the mesh inversion engine works on, one small class per part of the objective: the
// engine's copy of the mesh, the inversion blocks, the smoothness term, the coupling term with its
// partner model, the layered term, the picture term, the a priori boundaries and the data term
// with its Jacobian. The engine composes one of each; its driver and the terms' own code (the
// engine's member functions, one source file per term) read and write them.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/first_arrival_modeller.h"
#include "engine/joint_coupling.h"
#include "engine/param_transforms.h"
#include "engine/picture_filter.h"
#include "engine/sensitivity.h"
#include "numerics/arrays.h"
#include "numerics/sse_vector.h"
#include "survey/mesh_model.h"

namespace kestrane {

// The mesh a run inverts, copied from the caller's mesh model at the start of the run.
struct InversionMesh {
    arofdoubleM XNodes;
    arofdoubleM ZNodes;
    arofdoubleM Relief;           // per X node
    double ReliefDepth = 0.0;     // the largest relief depth
    double TopoCoefficient = 0.0;
    ararofdoubleM CellValues;     // [column][row]; rewritten by every trial
    ararofboolM FixedCells;       // [column][row]
    ararofcomplexM CellLimits;    // [column][row] (min, max); a pair with a zero member sets none

    // The nodes, relief, cell values (grid 0), fixed cells and cell limits of `mesh`.
    void Take(const MeshModel &mesh);
};

// The groups of cells that share one inversion parameter.
struct InversionBlocks {
    points CellsGrouping;      // per mesh row (merge factor, group)
    bool GroupingGiven = true; // CellsGrouping holds the caller's table
    ararofintM CellBlock;      // [row][column], -1 for a fixed cell
    std::vector<points> BlockCells;
    arofintM ActiveBlocks;
    arofintM BlockSlot;
    arofboolM BorderBlock;     // per block: it holds an infinitely extended edge cell
};

// One smoothness link between neighbouring blocks, held in NeighbourLinks[owner].
struct NeighbourLink {
    int owner = 0;     // the parameter the link belongs to
    int other = 0;     // the neighbour's parameter
    int direction = 0; // 1 .. 8
    double w = 0.0;    // weight
    double lw = 0.0;   // linearised weight
};

// The smoothness term: its links, the reference model and the robust re-weighting.
struct SmoothnessTerm {
    bool Smoothing = false; // the run's style has the term
    std::vector<std::vector<NeighbourLink>> NeighbourLinks; // per parameter
    arofdoubleM SmoothGradient; // ParamCount
    arofdoubleM Reference;      // ParamCount
    bool RobustActive = false;
    ararofdoubleM RobustWeights; // nine arrays of ParamCount values
};

// The coupling term of a joint run (cross-gradients or correlation with the partner model) or of
// a picture run (with the picture's grey levels), and the partner model with what computes its
// response: the partner field's sensitivity matrix or the first-arrival modeller.
struct StructuralCoupling {
    arofdoubleM CouplingTerm;     // the term's values
    arofdoubleM CouplingGradient;
    std::vector<confrec> BlockNeighbours; // per block; rebuilt at the start of a coupled run
    std::vector<amrec> CouplingColumns;   // per parameter of the coupled sets; every iteration
    // The partner model on the mesh cells [column][row]: the other potential field's values, or
    // for the seismic partner ln(slowness); taken from the mesh's second grid.
    ararofdoubleM PartnerModel;
    // The partner potential field's sensitivity matrix, taken when a joint run starts.
    ForwardMatrix PartnerMatrix;
    BoundedTransform SlownessBounds; // the seismic partner's limits ("Lim based inv")
    // The first-arrival modeller of joint runs with seismic data, created on first use by
    // CreateSeismicModeller (the sounding layer's modeller); without a factory the engine keeps
    // a modeller that only holds the data it is given.
    std::unique_ptr<FirstArrivalModeller> SeismicModeller;
    std::function<std::unique_ptr<FirstArrivalModeller>()> CreateSeismicModeller;
};

// The layered term: its values, gradient and derivatives.
struct LayeredTerm {
    arofdoubleM LayeredTermValues;
    arofdoubleM LayeredTermGradient;
    // One sparse column per parameter of the inverted sets (the partner's after the active
    // method's); rebuilt every iteration.
    std::vector<amrec> LayeredColumns;
};

// The section's background picture of a picture run and the block weights it yields.
struct PictureTerm {
    // The picture and its placement (two opposite corners in model coordinates); the caller
    // leaves it empty when the mesh chart or its picture is not shown.
    SectionPicture Image;
    complexM Corner1{};
    complexM Corner2{};
    std::vector<picrec> PictureWeights; // per block; rebuilt on every run in picture mode
};

// The a priori boundaries of the section: (x, z) polylines that weaken the smoothness links they
// cross. Lines of fewer than two points are ignored.
struct BoundaryTerm {
    std::vector<arofcomplexM> Lines;
};

// The data term: the data rows of the run, their weights and residuals, the scales that make data
// and parameters dimensionless, and the Jacobian with its column and step scales.
struct DataTerm {
    int DataCount = 0;
    TSSEVector DataWeights;    // DataCount
    arofdoubleM Residuals;     // DataCount
    TSSEVector ResidualVector; // DataCount
    TSSEVector GradientVector; // ParamCount
    TSSEVector StepRHS;        // ParamCount
    std::vector<TSSEVector> JacColumns; // ParamCount columns of DataCount
    TSSEVector ColumnScales;   // ParamCount
    arofdoubleM StepScales;    // ParamCount
    std::array<double, 2> DataScales{}; // per dataset (0 active method, 1 partner field)
    std::array<double, 2> ParamScales{};
    std::array<double, 2> PseudoLogA{};
    // Pool work vectors: the input of the row products and output of the column products, and
    // one partial sum per worker (one when there are no workers).
    TSSEVector JobInput;
    std::vector<TSSEVector> ThreadSums;

    // Frees the vectors a run fills (its end).
    void FreeRunVectors();
};

} // namespace kestrane
