#!/usr/bin/env python3
"""Reference step-off response of a central-loop TEM sounding over two layers by direct quadrature.

A circular loop of radius 50 m on a layered earth (100 ohm-m, 40 m thick, over 10 ohm-m) with the
receiver coil at its centre. In the Laplace domain the secondary vertical field is
    Hsec(s) = (a/2) * integral_0^inf r_TE(lambda, s) * lambda * J1(lambda*a) d lambda
with r_TE from the layer recursion; the step-off responses after the current stops are
    dhz/dt(t) = -L^-1[Hsec(s)](t),   hz(t) = -L^-1[Hsec(s)/s](t),
inverted by Talbot's contour (mpmath.invertlaplace). Writes CSV to standard output:
    time_s,hz_A_per_m,dhzdt_A_per_m_s
Needs python3-mpmath; takes about half an hour on one free core. The engine's tests compare against the committed output
(tests/data/tem_two_layer_reference.csv).
"""
import sys

import mpmath as mp

mp.mp.dps = 15
MU0 = 4e-7 * mp.pi
A = mp.mpf(50)
RHO = [mp.mpf(100), mp.mpf(10)]
THICK = [mp.mpf(40)]
TIMES = [mp.mpf(10) ** (-5 + 3 * mp.mpf(i) / 5) for i in range(6)]


def r_te(lam, s):
    u = [mp.sqrt(lam ** 2 + s * MU0 / r) for r in RHO]
    y = u[-1]
    for k in range(len(RHO) - 2, -1, -1):
        t = mp.tanh(u[k] * THICK[k])
        y = (y + u[k] * t) / (1 + y * t / u[k])
    return (lam - y) / (lam + y)


def h_secondary(s):
    return A / 2 * mp.quadosc(lambda lam: r_te(lam, s) * lam * mp.besselj(1, lam * A), [0, mp.inf], omega=A)


def main():
    print("time_s,hz_A_per_m,dhzdt_A_per_m_s")
    for t in TIMES:
        dhdt = -mp.invertlaplace(h_secondary, t, method="talbot")
        hz = -mp.invertlaplace(lambda s: h_secondary(s) / s, t, method="talbot")
        print(f"{mp.nstr(t, 17)},{mp.nstr(hz, 17)},{mp.nstr(dhdt, 17)}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
