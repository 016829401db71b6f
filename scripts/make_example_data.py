#!/usr/bin/env python3
"""Writes examples/two_lines.gm: two parallel survey lines of gravity and magnetic readings over a
known 2D model, with topography, in Kestrane's own data-file layout.

The model is three horizontal cylinders striking across both lines (their positions shift a little
from line to line, as an oblique strike would). Their fields are analytic, so the example doubles as
a check of the forward modelling:

  gravity    gz = 2 G drho pi R^2 dz / r^2                       (mGal; G = 0.0066732)
  magnetics  B  = 2 pi R^2 [2 (J.r) r / r^2 - J] / r^2,  dT = B.t  (nT; J = kappa 1e-4 T0 t)

with r = station - axis (x along the line, z down), t the unit vector of the inducing field in the
line's vertical plane, kappa in 1e-4 CGS units. Noise is Gaussian with a fixed seed, so the file
is the same on every run.

It also writes examples/areal_grid.gm: an areal survey without a line column (east-west rows of
stations with plan coordinates only) over a buried sphere, whose lines the program finds by itself
when the file is opened:

  gravity    gz = G drho (4/3) pi R^3 dz / r^3                    (mGal)
  magnetics  dT = M (4/3) pi R^3 (2 dz^2 - dh^2) / r^5,  M = kappa 1e-4 T0 (vertical magnetisation)

Usage: scripts/make_example_data.py [output of the two lines [output of the areal grid]]
"""

import math
import random
import sys
from pathlib import Path

G = 0.0066732  # g/cm3, metres, mGal

# Inducing field and the line direction (azimuth of the line's x axis), degrees and nT.
INCLINATION, DECLINATION, FIELD, AZIMUTH = 72.0, 8.0, 56000.0, 90.0

# Lines: number, northing (UTM metres), phase of the hills.
LINES = [(1, 6100000.0, 0.0), (2, 6100600.0, 0.6)]
EASTING0 = 500000.0
LENGTH = 2000.0
MAG_STEP, GRAV_STEP = 20.0, 50.0
MAG_SENSOR_HEIGHT = 2.0  # metres above the ground; gravity is read on the ground

# Bodies: position on line 1, on line 2, axis elevation (m), radius (m), density contrast
# (g/cm3), susceptibility (1e-4 CGS).
BODIES = [
    (300.0, 320.0, 100.0, 25.0, 0.10, 150.0),  # shallow small magnetic body
    (800.0, 860.0, -60.0, 110.0, 0.35, 40.0),  # dense magnetic intrusion
    (1450.0, 1400.0, -200.0, 160.0, -0.25, 0.0),  # light, non-magnetic body
]

GRAV_NOISE, MAG_NOISE = 0.01, 0.5  # standard deviations, mGal and nT
SEED = 20240611


def ground(position, phase):
    """Ground elevation of a line, metres."""
    return 180.0 + 25.0 * math.sin(2.0 * math.pi * position / 1600.0 + phase) - 0.015 * position


def field_direction():
    """Unit vector of the inducing field in the line's vertical plane (x along, z down)."""
    inc = math.radians(INCLINATION)
    return (math.cos(inc) * math.cos(math.radians(DECLINATION - AZIMUTH)), math.sin(inc))


def anomalies(position, sensor_elevation, line_index):
    """Gravity (mGal) and total-field anomaly (nT) of all bodies at one sensor."""
    tx, tz = field_direction()
    gz = 0.0
    dt = 0.0
    for body in BODIES:
        xb = body[line_index]
        zb = -body[2]
        radius, drho, kappa = body[3], body[4], body[5]
        area = math.pi * radius * radius
        dx = position - xb
        dz = -sensor_elevation - zb
        r2 = dx * dx + dz * dz
        gz += 2.0 * G * drho * area * (-dz) / r2
        jx, jz = kappa * 1e-4 * FIELD * tx, kappa * 1e-4 * FIELD * tz
        jr = (jx * dx + jz * dz) / r2
        bx = 2.0 * area * (2.0 * jr * dx - jx) / r2
        bz = 2.0 * area * (2.0 * jr * dz - jz) / r2
        dt += bx * tx + bz * tz
    return gz, dt


# The areal grid: rows (northings), stations along each row, the sphere.
AREAL_ROWS = [6200000.0 + 200.0 * i for i in range(4)]
AREAL_EASTINGS = [510000.0 + 50.0 * i for i in range(21)]
SPHERE = (510500.0, 6200300.0, -150.0, 80.0, 0.3, 100.0)  # x, y, axis elevation, R, drho, kappa
AREAL_GROUND = 120.0


def sphere_fields(x, y, elevation):
    """Gravity (mGal) and vertical-magnetisation total field (nT) of the sphere."""
    sx, sy, sz, radius, drho, kappa = SPHERE
    volume = 4.0 / 3.0 * math.pi * radius ** 3
    dz = elevation - sz
    dh2 = (x - sx) ** 2 + (y - sy) ** 2
    r2 = dh2 + dz * dz
    gz = G * drho * volume * dz / r2 ** 1.5
    dt = kappa * 1e-4 * FIELD * volume * (2.0 * dz * dz - dh2) / r2 ** 2.5
    return gz, dt


def areal(out):
    rng = random.Random(SEED + 1)
    rows = ["xpos ypos z grav mag"]
    for northing in AREAL_ROWS:
        for easting in AREAL_EASTINGS:
            gz, dt = sphere_fields(easting, northing, AREAL_GROUND)
            rows.append(" ".join([fmt(easting, 0), fmt(northing, 0), fmt(AREAL_GROUND, 1),
                                  fmt(gz + rng.gauss(0.0, GRAV_NOISE), 4),
                                  fmt(dt + rng.gauss(0.0, MAG_NOISE), 2)]))
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(("\r\n".join(rows) + "\r\n").encode("ascii"))


def fmt(value, decimals):
    text = f"{value:.{decimals}f}"
    return "0" if float(text) == 0.0 else text


def main():
    examples = Path(__file__).resolve().parent.parent / "examples"
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else examples / "two_lines.gm"
    areal(Path(sys.argv[2]) if len(sys.argv) > 2 else examples / "areal_grid.gm")
    rng = random.Random(SEED)
    rows = ["line prpos xpos ypos z grav mag gheight mheight gcomp mcomp"]
    for line_index, (number, northing, phase) in enumerate(LINES):
        rows.append(f"inclination {fmt(INCLINATION, 1)}")
        rows.append(f"declination {fmt(DECLINATION, 1)}")
        rows.append(f"azimuth {fmt(AZIMUTH, 1)}")
        rows.append(f"field {fmt(FIELD, 1)}")
        mag_positions = {round(i * MAG_STEP, 6) for i in range(int(LENGTH / MAG_STEP) + 1)}
        grav_positions = {round(i * GRAV_STEP, 6) for i in range(int(LENGTH / GRAV_STEP) + 1)}
        for position in sorted(mag_positions | grav_positions):
            z = ground(position, phase)
            grav = mag = "*"
            if position in grav_positions:
                gz, _ = anomalies(position, z, line_index)
                grav = fmt(gz + rng.gauss(0.0, GRAV_NOISE), 4)
            if position in mag_positions:
                _, dt = anomalies(position, z + MAG_SENSOR_HEIGHT, line_index)
                mag = fmt(dt + rng.gauss(0.0, MAG_NOISE), 2)
            rows.append(" ".join([str(number), fmt(position, 0), fmt(EASTING0 + position, 0),
                                  fmt(northing, 0), fmt(z, 2), grav, mag, "0",
                                  fmt(MAG_SENSOR_HEIGHT, 0), "0", "0"]))
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(("\r\n".join(rows) + "\r\n").encode("ascii"))


if __name__ == "__main__":
    main()
