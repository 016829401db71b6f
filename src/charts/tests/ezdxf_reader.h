#pragma once
// A drawing as the third-party reader ezdxf (Debian's python3-ezdxf) reads it: layers in table
// order, the audit's error count and the entities with their points. A reader that is missing or
// refuses the file fails the test.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>
#include <vector>

// Inline: a test that includes this file need not use every helper.
namespace {

// The drawing as ezdxf reads it: layers and entities with their points. A reader that is missing
// or refuses the file fails the test.
inline QJsonObject readBack(const QString &file)
{
    static const char *script = R"(
import sys, json, ezdxf
doc = ezdxf.readfile(sys.argv[1])
out = {"layers": sorted(l.dxf.name for l in doc.layers), "order": [l.dxf.name for l in doc.layers], "entities": [],
       "errors": len(doc.audit().errors)}
for e in doc.modelspace():
    d = {"type": e.dxftype(), "layer": e.dxf.layer}
    t = e.dxftype()
    if t == "LWPOLYLINE":
        d["points"] = [[p[0], p[1]] for p in e.get_points("xy")]
        d["closed"] = bool(e.closed)
    elif t == "HATCH":
        d["solid"] = bool(e.dxf.solid_fill)
        d["rgb"] = e.dxf.true_color if e.dxf.hasattr("true_color") else -1
        d["points"] = [[v[0], v[1]] for p in e.paths for edge in getattr(p, "edges", []) for v in [edge.start]]
    elif t == "TEXT":
        d["text"] = e.dxf.text
        d["points"] = [[e.dxf.insert[0], e.dxf.insert[1]]]
    elif t == "LINE":
        d["points"] = [[e.dxf.start[0], e.dxf.start[1]], [e.dxf.end[0], e.dxf.end[1]]]
    out["entities"].append(d)
print(json.dumps(out))
)";
    // The interpreter of the Debian package python3-ezdxf, isolated from the user's modules and
    // PYTHON* settings.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-I"), QStringLiteral("-c"), QString::fromLatin1(script), file});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline std::vector<QJsonObject> entities(const QJsonObject &doc, const QString &type,
                                        const QString &layer)
{
    std::vector<QJsonObject> out;
    for (const QJsonValue &v : doc.value("entities").toArray()) {
        const QJsonObject e = v.toObject();
        if (e.value("type").toString() == type && e.value("layer").toString() == layer)
            out.push_back(e);
    }
    return out;
}

inline bool hasPoint(const QJsonObject &e, double x, double y)
{
    for (const QJsonValue &p : e.value("points").toArray()) {
        const QJsonArray xy = p.toArray();
        if (std::fabs(xy[0].toDouble() - x) < 1e-6 && std::fabs(xy[1].toDouble() - y) < 1e-6)
            return true;
    }
    return false;
}

} // namespace
