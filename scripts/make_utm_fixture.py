#!/usr/bin/env python3
"""Writes tests/data/utm_wgs84_reference.txt: UTM (signed zone, easting, northing) and WGS84
latitude/longitude pairs computed by PROJ's cs2cs (Debian package proj-bin), the independent
truth the UTM conversion is tested against. Rows marked "geo" were converted from the latitude
and longitude given, rows marked "utm" from the easting and northing given. Run once; the output
is committed."""
import subprocess
import sys

def cs2cs(args, line):
    out = subprocess.run(["cs2cs", "-f", "%.10f"] + args, input=line + "\n",
                         capture_output=True, text=True, check=True).stdout.split()
    return float(out[0]), float(out[1])

def utm(zone):
    south = ["+south"] if zone < 0 else []
    return ["+proj=utm", "+zone=%d" % abs(zone), "+datum=WGS84"] + south

GEO = ["+proj=longlat", "+datum=WGS84"]
rows = []
# From geographic: every sixth zone, both hemispheres, latitudes -80 .. 84, up to 3 degrees
# off the central meridian.
lats = [-80, -63.5, -45.25, -30, -12.75, -0.5, 0.5, 10, 27.3, 44.9, 60, 71.2, 84]
offs = [-3.0, -2.2, -1.1, 0.0, 0.7, 1.9, 2.9]
k = 0
for zone in list(range(1, 61, 6)) + [60]:
    for i in range(3):
        lat = lats[k % len(lats)]
        off = offs[k % len(offs)]
        k += 1
        signed = -zone if lat < 0 else zone
        lon = (zone - 1) * 6 - 180 + 3 + off
        e, n = cs2cs(GEO + ["+to"] + utm(signed), "%.10f %.10f" % (lon, lat))
        rows.append(("geo", signed, e, n, lat, lon))
# From UTM: eastings across the zone (within 3 degrees of its meridian), northings in both
# hemispheres.
for zone, e, n in [(1, 500000, 0), (31, 500000, 0), (-31, 500000, 10000000), (60, 500000, 5000000),
                   (37, 412345.678, 6179876.5), (-55, 334000, 6252000), (-23, 700000, 7395000),
                   (18, 583960, 4507523), (-60, 300000, 5900000), (12, 480000, 9300000),
                   (-2, 520000, 1000000), (45, 350000, 3100000)]:
    lon, lat = cs2cs(utm(zone) + ["+to"] + GEO, "%.4f %.4f" % (e, n))
    rows.append(("utm", zone, e, n, lat, lon))

out = sys.stdout
out.write("# UTM/WGS84 reference pairs made by scripts/make_utm_fixture.py with PROJ %s:\n"
          % subprocess.run(["cs2cs"], capture_output=True, text=True).stderr.split("\n")[0])
out.write("#   cs2cs -f %.10f +proj=longlat +datum=WGS84 +to +proj=utm +zone=Z +datum=WGS84 [+south]\n")
out.write("#   cs2cs -f %.10f +proj=utm +zone=Z +datum=WGS84 [+south] +to +proj=longlat +datum=WGS84\n")
out.write("# from  zone  easting  northing  latitude  longitude\n")
for r in rows:
    out.write("%s %d %.4f %.4f %.10f %.10f\n" % r)
