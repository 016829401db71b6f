#!/usr/bin/env python3
"""Writes resources/world_map.svg, the world map of the "UTM zone" dialog: the land of Natural
Earth's 1:110m outlines (public domain), as packaged by npm's world-atlas (land-110m.json,
TopoJSON), in plate carree: x = longitude -180 .. 180, y = -latitude -90 .. 90.

    npm install world-atlas@2 && python3 scripts/make_world_map.py node_modules/world-atlas/land-110m.json

Run once; the output is committed."""
import json
import sys

topo = json.load(open(sys.argv[1]))
sx, sy = topo["transform"]["scale"]
tx, ty = topo["transform"]["translate"]

arcs = []
for arc in topo["arcs"]:
    x = y = 0
    points = []
    for dx, dy in arc:
        x += dx
        y += dy
        points.append((x * sx + tx, y * sy + ty))
    arcs.append(points)

def ring(indices):
    out = []
    for i in indices:
        pts = arcs[i] if i >= 0 else list(reversed(arcs[~i]))
        out.extend(pts if not out else pts[1:])
    return out

def unwrapped(pts):
    """The ring with continuous longitudes: a ring across the antimeridian jumps by 360."""
    out = [pts[0]]
    for lon, lat in pts[1:]:
        prev = out[-1][0]
        while lon - prev > 180:
            lon -= 360
        while lon - prev < -180:
            lon += 360
        out.append((lon, lat))
    return out

paths = []
def polygon(rings):
    rings = [unwrapped(ring(r)) for r in rings]
    lons = [lon for r in rings for lon, _ in r]
    # A polygon that reaches beyond a map edge is drawn again from the other side; the view box
    # clips both.
    shifts = [0] + ([360] if min(lons) < -180 else []) + ([-360] if max(lons) > 180 else [])
    for shift in shifts:
        d = []
        for pts in rings:
            d.append("M" + " L".join("%.2f %.2f" % (lon + shift, -lat) for lon, lat in pts) + "Z")
        paths.append("".join(d))

for geometry in topo["objects"]["land"]["geometries"]:
    if geometry["type"] == "Polygon":
        polygon(geometry["arcs"])
    elif geometry["type"] == "MultiPolygon":
        for p in geometry["arcs"]:
            polygon(p)

with open("resources/world_map.svg", "w") as f:
    f.write('<svg xmlns="http://www.w3.org/2000/svg" viewBox="-180 -90 360 180" '
            'width="720" height="360" overflow="hidden">\n')
    f.write('<!-- Land outlines: Natural Earth 1:110m (public domain), via world-atlas. -->\n')
    f.write('<rect x="-180" y="-90" width="360" height="180" fill="#cfe3f3"/>\n')
    f.write('<path fill="#d8cfa8" stroke="#8a7f5a" stroke-width="0.15" fill-rule="evenodd" d="')
    f.write("".join(paths))
    f.write('"/>\n</svg>\n')
