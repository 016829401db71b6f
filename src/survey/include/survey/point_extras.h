#pragma once
// Values of a point record that few points ever carry: an observation point's field derivatives
// and station name, a topography point's spare values. Each lives in a block of its own, made
// when it is first given, so a survey of a million stations does not carry 88 bytes per station
// (and its topography 16 bytes per point) that nothing reads. They keep value semantics: a copied
// point owns its own copy.

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "numerics/arrays.h"

namespace kestrane {

// A few values that most records leave at 0: they are held in a block made on the first write.
// A record whose values are all the missing value (every station's derivatives once a data file
// is open) points at one block shared by all such records instead, so a million stations make
// no block each; writing one value gives the record its own.
template <std::size_t N> class OnDemandValues
{
public:
    using Values = std::array<double, N>;

    OnDemandValues() = default;
    // The first values as listed, the rest 0.
    OnDemandValues(std::initializer_list<double> values)
    {
        std::copy_n(values.begin(), std::min(values.size(), N), block().begin());
    }
    OnDemandValues(const OnDemandValues &other) : m_values(copyOf(other.m_values)) {}
    OnDemandValues(OnDemandValues &&other) noexcept : m_values(std::exchange(other.m_values, nullptr))
    {
    }
    OnDemandValues &operator=(const OnDemandValues &other)
    {
        if (this != &other)
            reset(copyOf(other.m_values));
        return *this;
    }
    OnDemandValues &operator=(OnDemandValues &&other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_values, nullptr));
        return *this;
    }
    ~OnDemandValues() { reset(nullptr); }

    static constexpr std::size_t size() { return N; }
    // Reading never makes the block; writing through the non-const index does.
    double operator[](std::size_t i) const { return values()[i]; }
    double &operator[](std::size_t i) { return block()[i]; }
    void fill(double value)
    {
        if (value == kMissing)
            reset(&missingBlock());
        else
            block().fill(value);
    }

    const double *begin() const { return values().data(); }
    const double *end() const { return values().data() + N; }

    friend bool operator==(const OnDemandValues &a, const OnDemandValues &b)
    {
        return a.values() == b.values();
    }

private:
    static const Values &missingBlock()
    {
        static const Values missing = [] {
            Values v;
            v.fill(kMissing);
            return v;
        }();
        return missing;
    }
    static bool owned(const Values *v) { return v != nullptr && v != &missingBlock(); }
    static const Values *copyOf(const Values *v) { return owned(v) ? new Values(*v) : v; }
    void reset(const Values *v)
    {
        if (owned(m_values))
            delete m_values;
        m_values = v;
    }
    const Values &values() const
    {
        static const Values zeros{};
        return m_values ? *m_values : zeros;
    }
    Values &block()
    {
        if (!owned(m_values))
            reset(m_values ? new Values(*m_values) : new Values{});
        // Owned here, so writable.
        return *const_cast<Values *>(m_values);
    }

    const Values *m_values = nullptr; // null: all 0; missingBlock(): all missing; else owned
};

// The seven field derivatives of a point.
using PointDerivatives = OnDemandValues<7>;

// A station name; most stations have none.
class StationLabel
{
public:
    StationLabel() = default;
    StationLabel(const StationLabel &other)
        : m_text(other.m_text ? std::make_unique<std::string>(*other.m_text) : nullptr)
    {
    }
    StationLabel(StationLabel &&) noexcept = default;
    StationLabel &operator=(const StationLabel &other)
    {
        if (this != &other)
            m_text = other.m_text ? std::make_unique<std::string>(*other.m_text) : nullptr;
        return *this;
    }
    StationLabel &operator=(StationLabel &&) noexcept = default;
    StationLabel &operator=(std::string text)
    {
        if (text.empty())
            m_text.reset();
        else
            m_text = std::make_unique<std::string>(std::move(text));
        return *this;
    }

    bool empty() const { return !m_text; }
    void clear() { m_text.reset(); }
    const std::string &str() const
    {
        static const std::string none;
        return m_text ? *m_text : none;
    }
    operator std::string_view() const { return str(); }

    friend bool operator==(const StationLabel &a, const StationLabel &b)
    {
        return a.str() == b.str();
    }
    friend bool operator==(const StationLabel &a, std::string_view b) { return a.str() == b; }

private:
    std::unique_ptr<std::string> m_text; // null when the name is empty
};

} // namespace kestrane
