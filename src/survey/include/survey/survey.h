#pragma once
// The survey: observation points grouped into survey lines, the topography, and for every line
// everything interpreted on it. Plain records with value semantics: a copied line or point is
// independent of its source.
//
// Units: coordinates, positions, heights and elevations in metres; gravity in mGal; magnetic
// field in nT. "Position" is the distance along a line.

#include <array>
#include <cassert>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/arrays.h"
#include "survey/polygon/polygon_model.h"
#include "survey/annotations.h"
#include "survey/boreholes.h"
#include "survey/layers.h"
#include "survey/point_extras.h"
#include "survey/point_table.h"
#include "survey/read_faults.h"
#include "survey/soundings.h"

namespace kestrane {

// Methods of the survey.
inline constexpr int kGravity = 0;
inline constexpr int kMagnetics = 1;

// Component codes: what a point measures. Codes 1 and 2 are gradients of either method.
inline constexpr int kCompGz = 0;  // gravity: vertical component of the anomaly
inline constexpr int kCompT = 0;   // magnetics: total-field anomaly
inline constexpr int kCompGrz = 1; // vertical gradient
inline constexpr int kCompGrx = 2; // horizontal gradient
inline constexpr int kCompTx = 3;  // magnetics: horizontal component
inline constexpr int kCompTz = 4;  // magnetics: vertical component

// Texts of the component selector, indexed by code.
inline constexpr std::array<std::string_view, 3> kGravityComponentTexts = {"Gz", "Grz", "Grx"};
inline constexpr std::array<std::string_view, 5> kMagneticComponentTexts = {"T", "Grz", "Grx",
                                                                            "Tx", "Tz"};

constexpr bool IsNotGradient(int code) { return code != kCompGrz && code != kCompGrx; }

// A ground elevation of exactly this value means that none is known: such points stay out of the
// line relief.
inline constexpr double kNoElevation = 1e-10;

// One observation point. The fields are grouped by size so the record has no padding: a survey
// holds one per station.
struct obs {
    double x = 0.0;  // plan x (for profile data the coordinate along the profile)
    double y = 0.0;  // plan y; missing for profile data
    double z = 0.0;  // ground elevation; kNoElevation when unknown
    double footx = 0.0; // foot of the point on its line's plan polyline
    double footy = 0.0;
    double gravgroup = 0.0; // whole number splitting a line's gravity points into sequences
    double maggroup = 0.0;
    double extra = 0.0;     // working value of other modules (kept elevation, sensor depth)
    double surfaceelevation = 0.0; // ground elevation at the position taken from the mesh relief
    double position = 0.0;
    double gravheight = 0.0; // sensor heights; negative below the surface
    double magheight = 0.0;
    double grav = 0.0; // observed values: the working values that transformations may change
    double mag = 0.0;
    double distance = 0.0; // distance from the line's polyline
    double gravread = 0.0; // observed values as read from the file
    double magread = 0.0;
    // Calculated values of the current model; missing until a calculation gives the point one.
    double gravcalc = kMissing;
    double magcalc = kMissing;
    double linenumber = 0.0; // number of the line the point was read for
    double magweight = 1.0; // weights in inversion
    double gravweight = 1.0;
    double gravbase = 1.0; // bases of gradient measurements
    double magbase = 1.0;
    StationLabel label;     // station name
    PointDerivatives deriv; // field derivatives of the point
    int dlgline = 0;
    int dlgindex = 0;
    int index = 0;     // place in the active line's points
    int gravcomp = kCompGz;
    int magcomp = kCompT;
    // 0: the sensor height is above the ground at the point; otherwise it is the sensor's
    // elevation in the datum of the relief.
    int gravheighttype = 0;
    int magheighttype = 0;
    int rowkind = 0; // kDerivativeRow while an inversion with derivatives runs
    bool gravbelow = false; // the gravity sensor is below the ground surface
    bool magbelow = false;
    bool active = false;    // belongs to the line shown in the survey-lines dialog

    friend bool operator==(const obs &, const obs &) = default;
};
using adata = std::vector<obs>;

inline constexpr int kDerivativeRow = 99;

// The active line's points in position order, used like a list of points. Once a line is
// selected they are the survey's own records, reached through the line's point indices, so a
// line of a million stations is not held twice and an edit is in the survey at once. Rows added
// at the end (the inversion's derivative rows) are held here. Given a list of its own (assigned,
// or changed in a way that reaches the survey's records: insert, resize, erase, pop), it holds
// its points itself, as a separate copy that storing the line writes back.
class LinePoints
{
public:
    using value_type = obs;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = obs &;
    using const_reference = const obs &;

    template <bool Const> class Iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = obs;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const obs &, obs &>;
        using pointer = std::conditional_t<Const, const obs *, obs *>;
        using Owner = std::conditional_t<Const, const LinePoints, LinePoints>;

        Iterator() = default;
        Iterator(Owner *owner, std::size_t k) : m_owner(owner), m_k(k) {}
        operator Iterator<true>() const { return {m_owner, m_k}; }

        reference operator*() const { return (*m_owner)[m_k]; }
        pointer operator->() const { return &(*m_owner)[m_k]; }
        reference operator[](difference_type n) const { return *(*this + n); }
        Iterator &operator++() { ++m_k; return *this; }
        Iterator operator++(int) { Iterator t = *this; ++m_k; return t; }
        Iterator &operator--() { --m_k; return *this; }
        Iterator operator--(int) { Iterator t = *this; --m_k; return t; }
        Iterator &operator+=(difference_type n) { m_k = std::size_t(difference_type(m_k) + n); return *this; }
        Iterator &operator-=(difference_type n) { return *this += -n; }
        friend Iterator operator+(Iterator i, difference_type n) { return i += n; }
        friend Iterator operator+(difference_type n, Iterator i) { return i += n; }
        friend Iterator operator-(Iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const Iterator &a, const Iterator &b)
        {
            return difference_type(a.m_k) - difference_type(b.m_k);
        }
        friend bool operator==(const Iterator &a, const Iterator &b) { return a.m_k == b.m_k; }
        friend auto operator<=>(const Iterator &a, const Iterator &b) { return a.m_k <=> b.m_k; }
        std::size_t place() const { return m_k; }

    private:
        Owner *m_owner = nullptr;
        std::size_t m_k = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    LinePoints() = default;
    // A list of its own.
    LinePoints(const adata &points) : m_rows(points) {}
    LinePoints(adata &&points) : m_rows(std::move(points)) {}
    LinePoints(std::initializer_list<obs> points) : m_rows(points) {}
    LinePoints &operator=(const adata &points) { return *this = LinePoints(points); }
    LinePoints &operator=(adata &&points) { return *this = LinePoints(std::move(points)); }
    LinePoints &operator=(std::initializer_list<obs> points) { return *this = LinePoints(points); }

    // Becomes the records of `all` at `places` (checked by the caller), in that order.
    void view(adata &all, arofintM places)
    {
        m_all = &all;
        m_places = std::move(places);
        m_rows.clear();
    }
    // The survey holding the viewed records was copied or moved: its new list takes their place.
    void rebase(adata &all)
    {
        if (m_all)
            m_all = &all;
    }
    // Whether the points are exactly the records of `all` at `places`, nothing added.
    bool isViewOf(const adata &all, const arofintM &places) const
    {
        return m_all == &all && m_rows.empty() && m_places == places;
    }

    std::size_t size() const { return m_places.size() + m_rows.size(); }
    bool empty() const { return size() == 0; }
    obs &operator[](std::size_t k) { return const_cast<obs &>(std::as_const(*this)[k]); }
    const obs &operator[](std::size_t k) const
    {
        if (k >= m_places.size())
            return m_rows[k - m_places.size()];
        // Whatever changes the number of the survey's records selects the line again.
        assert(std::size_t(m_places[k]) < m_all->size());
        return (*m_all)[std::size_t(m_places[k])];
    }
    obs &at(std::size_t k);
    const obs &at(std::size_t k) const;
    obs &front() { return (*this)[0]; }
    const obs &front() const { return (*this)[0]; }
    obs &back() { return (*this)[size() - 1]; }
    const obs &back() const { return (*this)[size() - 1]; }
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size()}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void push_back(const obs &p) { m_rows.push_back(p); }
    void push_back(obs &&p) { m_rows.push_back(std::move(p)); }
    void clear()
    {
        m_all = nullptr;
        m_places.clear();
        m_rows.clear();
    }
    void pop_back();
    void resize(std::size_t n);
    iterator insert(const_iterator at, const obs &p);
    iterator erase(const_iterator first, const_iterator last);
    iterator erase(const_iterator at) { return erase(at, at + 1); }

    // The points as a list of their own.
    adata copy() const;

    friend bool operator==(const LinePoints &a, const LinePoints &b);

private:
    // Takes copies of the viewed records: the list is about to change where they are.
    void own();

    adata *m_all = nullptr; // the survey's records, while a line is viewed
    arofintM m_places;      // indices of the viewed records in *m_all
    adata m_rows;           // the points after the viewed ones, or all of them
};

// A topography point; the three spare values stay 0.
struct poi3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0; // elevation
    OnDemandValues<3> spare;
    friend bool operator==(const poi3d &, const poi3d &) = default;
};
using arpoi3d = std::vector<poi3d>;

// One Euler deconvolution solution: the source's position along the line and its depth below the
// model top, the error of its window and the negated background field of the window, whose sign
// chooses the colour scale and whose magnitude the colour. The project file keeps the fields in
// an order of its own.
struct EulerSolution {
    double position = 0.0;
    double depth = 0.0;
    double error = 0.0; // percent
    double negativeBackground = 0.0;
    int spareint = 0;
    double sparedouble = 0.0;
    std::array<int, 3> spareints{};
    friend bool operator==(const EulerSolution &, const EulerSolution &) = default;
};
using ardec = std::vector<EulerSolution>;

// Line settings: created with kLineSettingsCount missing entries; a missing entry is "not set".
// The observation-settings dialog lengthens the array to kLineSettingsFullCount.
inline constexpr int kLineSettingsCount = 15;
inline constexpr int kLineSettingsFullCount = 18;
inline constexpr int kSetInclination = 0;    // of the inducing field, degrees
inline constexpr int kSetDeclination = 1;    // degrees
inline constexpr int kSetFieldIntensity = 2; // of the inducing field, nT
inline constexpr int kSetAzimuth = 3;        // of the line's x axis, degrees
inline constexpr int kSetGravityLevel = 8;   // constant added to calculated gravity, mGal
inline constexpr int kSetAddIncidentField = 9; // 1: add the intensity to calculated magnetics
inline constexpr int kSetInvertGravityLevel = 16;
inline constexpr int kSetHorizontalInfinity = 17; // metres

inline arofdoubleM NewLineSettings() { return arofdoubleM(kLineSettingsCount, kMissing); }

// One stored model state of a line; each field mirrors the line field of the same name.
struct buffrec {
    std::string name;
    std::array<ararofdoubleM, 2> cellvalues{};
    arofdoubleM xnodes;
    arofdoubleM znodes;
    arofcomplexM relief;
    arofcomplexM modelrelief;
    double topocoefficient = 0.0;
    std::array<ararofcomplexM, 2> celllimits{};
    AllSpolygon polygons;
    Tnodes nodes;
    // A second polygon model that storing and restoring a state leave untouched.
    AllSpolygon polygons2;
    Tnodes nodes2;
    alayers layers;

    friend bool operator==(const buffrec &, const buffrec &) = default;
};

// One survey line with everything interpreted on it.
struct tlinesd {
    std::vector<buffrec> buffers; // stored model states
    ardec decs;                   // Euler deconvolution solutions
    // 0 no below-surface flag of the line's points is set, 1 all are, 2 both occur.
    int sensorkind = 0;
    arofintM magorder;  // permutation of places in pointindex: magnetic plotting order
    arofintM gravorder;
    arofintM pointindex; // indices of the line's points in allpoints
    arofintM savedpointindex;
    std::string name; // shown in the line selector; empty: the line number is shown
    arofdoubleM linepositions;
    arofdoubleM savedlinepositions;
    arofcomplexM polyline; // plan polyline (x, y)
    arofcomplexM savedpolyline;
    arofdoubleM linesettings; // empty, or kLineSettingsCount and more entries
    arofcomplexM relief;      // (position, elevation) of the line's points
    arofcomplexM modelrelief; // (position, elevation) kept with the line's model
    std::array<ararofdoubleM, 2> cellvalues{}; // [method][column][row]: density, susceptibility
    arofdoubleM xnodes;
    arofdoubleM znodes;
    double topocoefficient = 0.0;
    arofdoubleM meshsettings; // emptied when the line's geometry changes
    std::array<ararofcomplexM, 2> celllimits{}; // [method][column][row] (minimum, maximum)
    ararofboolM fixedcells;
    AllSpolygon polygons;
    Tnodes nodes;
    arcar boreholes;
    AllSpolygon polygons2; // the geological editor's model and its drawn lines
    Tnodes nodes2;
    lines drawnlines;
    AllSpolygon polygons3;
    Tnodes nodes3;
    alayers layers;
    adatasurv srtdata;
    bool hassrt = false;
    bool hastem = false;
    ProfileData temdata;
    bool temflag = false; // time-domain setting of the TEM engine kept with the TEM data
    starr vesstations;
    tmstations mtdata;
    bool geometrychanged = false;
    allcoments annotations;
    double linenumber = 0.0;
    arofcomplexM geocoords; // geographic coordinates (longitude or x, latitude or y)
    bool hasgrav = false;
    bool hasmag = false;

    friend bool operator==(const tlinesd &, const tlinesd &) = default;
};

// The fields of the survey (see below).
struct SurveyFields {
    bool infinitenodes = false;
    // The program's UTM zone of plan coordinates, negative in the southern hemisphere: the zone
    // the online services and the geographic conversions take the stations in.
    int utmzone = 30;
    int activeline = 0;
    int component = 0;     // selected component code of the active method
    arofintM components;   // component codes on the active line for the active method, ascending
    bool areal = false;    // plan coordinates; false for profile data
    arpoi3d topo3d;
    arofcomplexM profiletopo; // (position, elevation)
    std::vector<tlinesd> lines;
    std::vector<arofintM> topotriangles; // zero-based indices into topo3d, three per triangle
    ararofdoubleM savedgrid;
    double maxz = -1e19;   // largest elevation of all points
    adata allpoints;
    LinePoints linepoints; // the active line's points, in position order
    arofdoubleM positions; // distinct positions of the active line, extended by one spacing
    arofdoubleM heights;   // 0 and the distinct depths of sensors below the surface
    arofcomplexM relief;   // (position, elevation) of the active line
    int method = kGravity;
    std::array<complexM, 2> valuerange{}; // per method (low, high) of the colour scale
    ararofdoubleM forwardmatrix;          // sensitivity matrix [cell][datum]

    friend bool operator==(const SurveyFields &, const SurveyFields &) = default;
};

// The whole body of observed data; the main window owns the one survey of the program. A copy's
// line points are the copy's own records.
struct survey : SurveyFields {
    survey() = default;
    survey(const survey &other) : SurveyFields(other) { linepoints.rebase(allpoints); }
    survey(survey &&other) noexcept : SurveyFields(std::move(other))
    {
        linepoints.rebase(allpoints);
    }
    survey &operator=(const survey &other)
    {
        SurveyFields::operator=(other);
        linepoints.rebase(allpoints);
        return *this;
    }
    survey &operator=(survey &&other) noexcept
    {
        SurveyFields::operator=(std::move(other));
        linepoints.rebase(allpoints);
        return *this;
    }
    friend bool operator==(const survey &, const survey &) = default;
};

// A geographic block of a data file: coordinates and field settings for the line of the data
// rows that follow it.
inline constexpr double kUnboundLineNumber = -999.19;
inline constexpr int kBlockSettingsCount = 16;

struct econrec {
    arofcomplexM pairs; // (longitude or x, latitude or y)
    arofdoubleM settings = arofdoubleM(kBlockSettingsCount, kMissing);
    double linenumber = kUnboundLineNumber;
    friend bool operator==(const econrec &, const econrec &) = default;
};

// What the data readers leave for the line builder: the point table of the last file read with
// its geographic blocks, and the flags and component lists the line builder keeps between loads.
struct ModuleState {
    PointTable pointtable;
    std::vector<econrec> geoblocks;
    ReadFaults readfaults;     // of the last file read
    bool nolinecolumn = false; // the last file read had no line column
    bool autolines = false;    // the survey-lines dialog shall create lines when next shown
    arofintM gravcomponents;   // component codes in use over all lines
    arofintM magcomponents;
};

} // namespace kestrane
