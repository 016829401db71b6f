#pragma once
// Sounding geometry: transmitters cut into segments with Gauss points, receivers into integration
// points, every pair into a horizontal offset and a distance with its Hankel filters; folded
// filters for loop and coil receivers facing wires and loops; the Gauss-Legendre table the
// layered joint inversion shares; the wire lengths and loop areas set at import.

#include "numerics/arrays.h"
#include "soundings/tem_work.h"
#include "survey/soundings.h"
#include "survey/topography.h" // TriangleArea

namespace kestrane {

// Integration points per transmitter segment of wires and loops, and per receiver direction of
// MN lines and receiver loops; every other kind uses the single midpoint.
inline constexpr int kTxGaussPoints = 5;
inline constexpr int kRxGaussPoints = 5;

// The five points of a transmitter side integrate its field within 1e-3 (early dB/dt against a
// fine subdivision, from 10 µs on) only at receivers no nearer than about three quarters of the
// side's length. A grounded wire nearer to a receiver point is cut into equal pieces of at most
// kTxPieceToDistance times that distance each. A loop keeps its five points per side while the
// receiver is at least half a side away (a coil at the centre of a square loop, whose values stay
// as they were), and is cut the same way when it is nearer. At most kMaxTxPieces pieces: enough
// down to a hundredth of the side's length.
inline constexpr double kTxPieceToDistance = 4.0 / 3.0;
inline constexpr double kLoopSideKeptFrom = 0.5;
inline constexpr int kMaxTxPieces = 100;

// The pieces of a side of length `seglen` of a transmitter of kind `txtype` (wire or loop) whose
// nearest receiver integration point lies at `distance` (in three dimensions).
int TxSegmentPieces(int txtype, double seglen, double distance);

// Node and weight i (0-based) of the Gauss-Legendre rule of the given order on [0, 1], as stored
// to seven decimals; 0 for an order outside 1 … 7 or an index outside the rule.
double GaussNode(int order, int i);
double GaussWeight(int order, int i);

// The index of the first entry within 1e-13 relative of x (100·|d − x| / max(|x|, d, 1e-20) <
// 1e-11), else x appended and its index.
int AddDistance(arofdoubleM &list, double x);
// The index of the first entry equal to x, else x appended and its index.
int AddIndex(arofintM &list, int x);

// Sets `txnorm` (AB length, or the loop area as the sum of the absolute fan triangles from the
// first point) and `rxnorm` (MN length, or the loop area of the first four corners) of every
// receiver; 1 for the other kinds and for too few points.
void SoundingNormalisation(multireceiver &tx);

// Prepares the geometry of a sounding: fills `work` (one ReceiverWork per receiver; their time
// and response fields are kept), appends new distances to the cache with their Hankel weights,
// sets the integral flags and builds or finds the folded loop filters. The record itself is not
// changed: the exchange of points of a reciprocal grounded line (txcode −2) and a receiver's own
// source are applied to copies. `timedomain` chooses the truncation of a first order-0 design.
void PrepareGeometry(const multireceiver &tx, SoundingWork &work, EMFilterCache &cache, bool timedomain);

// Decides whether receiver `index` uses a folded loop filter (a loop or coil facing a grounded
// line or loop) and finds or builds it. Needs the receiver's geometry from PrepareGeometry.
void PrepareLoopFilter(const multireceiver &tx, int index, SoundingWork &work, EMFilterCache &cache);

} // namespace kestrane
