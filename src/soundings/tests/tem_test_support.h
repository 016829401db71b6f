#pragma once
// Soundings and closed-form fields shared by the TEM engine tests.

#include <cmath>
#include <complex>
#include <numbers>

#include "soundings/tem_engine.h"

namespace kestrane::temtest {

using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;

inline ABCDMNOPrecords receiver(int rxtype, arofcomplexM points, bool dbdt = false)
{
    ABCDMNOPrecords r;
    r.rxtype = rxtype;
    r.rxpoints = std::move(points);
    r.dbdt = dbdt;
    return r;
}

inline ABCDMNOPrecords coil(double x, double y, bool dbdt = false)
{
    return receiver(kRxCoil, {{x, y}, {x, y}}, dbdt);
}

inline multireceiver sounding(int txtype, arofcomplexM txpoints, std::vector<ABCDMNOPrecords> receivers)
{
    multireceiver tx;
    tx.txtype = tx.txcode = txtype;
    tx.txpoints = std::move(txpoints);
    tx.receivers = std::move(receivers);
    return tx;
}

// A regular counter-clockwise n-gon centred on the origin whose area is that of a circle of
// radius a, closed by its first point.
inline arofcomplexM polygonOfCircleArea(double a, int n)
{
    const double R = a * std::sqrt(2.0 * kPi / (n * std::sin(2.0 * kPi / n)));
    arofcomplexM p;
    for (int i = 0; i <= n; ++i) {
        const double f = 2.0 * kPi * (i % n) / n;
        p.push_back({R * std::cos(f), R * std::sin(f)});
    }
    return p;
}

// A work record with these times (or periods) for every receiver.
inline SoundingWork workFor(const multireceiver &tx, const arofdoubleM &times)
{
    SoundingWork w;
    w.receivers.resize(tx.receivers.size());
    for (ReceiverWork &r : w.receivers)
        r.rtimes = times;
    return w;
}

inline arofdoubleM logTimes(double first, double last, int n)
{
    arofdoubleM t;
    for (int i = 0; i < n; ++i)
        t.push_back(first * std::pow(last / first, static_cast<double>(i) / (n - 1)));
    return t;
}

// The step-off field at the centre of a circular loop of radius a on a half-space of
// conductivity sigma, and its time derivative, per ampere.
inline double loopHz(double a, double sigma, double t)
{
    const double x = a * std::sqrt(kMu0 * sigma / (4.0 * t));
    return 1.0 / (2.0 * a) *
           (3.0 * std::exp(-x * x) / (std::sqrt(kPi) * x) + (1.0 - 3.0 / (2.0 * x * x)) * std::erf(x));
}

inline double loopDHzDt(double a, double sigma, double t)
{
    const double x = a * std::sqrt(kMu0 * sigma / (4.0 * t));
    return -1.0 / (kMu0 * sigma * a * a * a) *
           (3.0 * std::erf(x) - 2.0 / std::sqrt(kPi) * x * (3.0 + 2.0 * x * x) * std::exp(-x * x));
}

// Vertical field of a vertical magnetic dipole of unit moment on a half-space at distance r, both
// on the surface (time factor e^(iωt)).
inline cd dipoleHz(double sigma, double f, double r)
{
    const double omega = 2.0 * kPi * f;
    const cd k = std::sqrt(cd(0.0, -omega * kMu0 * sigma));
    const cd i(0.0, 1.0);
    const cd kr = k * r;
    return 1.0 / (2.0 * kPi * k * k * std::pow(r, 5)) *
           (9.0 - (9.0 + 9.0 * i * kr - 4.0 * kr * kr - i * kr * kr * kr) * std::exp(-i * kr));
}

} // namespace kestrane::temtest
