/*
 * Keeps what the display of a mesh needs besides the model: the colour range, the scale, the
 * cursor cell and the edit mode, and finds the layer handle under the mouse. The view registers
 * itself as its model's display and withdraws when it is destroyed or given another model.
 * saveView and restoreView carry the same five fields, so a field added to one belongs in the
 * other.
 */
#include "charts/core/mesh_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrane {

MeshView::MeshView(MeshModel &model) : m_model(&model)
{
    m_model->setDisplay(this);
}

MeshView::~MeshView()
{
    // Another view may have registered with the model since; its registration must survive the end
    // of this one.
    if (m_model->display() == this)
        m_model->setDisplay(nullptr);
}

void MeshView::setModel(MeshModel &model)
{
    if (&model == m_model)
        return;
    if (m_model->display() == this)
        m_model->setDisplay(nullptr);
    m_model = &model;
    m_model->setDisplay(this);
}

void MeshView::SetDefaults()
{
    editmode = 1;
    scaletype = 0;
    cursorvalue = 0.0;
}

void MeshView::SetRange(int mode, double max, double min)
{
    if (mode == 0) {
        minvalue = m_model->halfspace - 10.0;
        maxvalue = m_model->halfspace + 10.0;
        m_model->ClampValue(minvalue);
        m_model->ClampValue(maxvalue);
        return;
    }
    // A refused range leaves the old one standing. The logarithmic scale needs a minimum above 0,
    // and the negated comparisons also turn away values that are not numbers.
    if (mode != 1 || !(min < max) || (scaletype == 1 && !(min > 0.0)))
        return;
    m_model->ClampValue(min);
    m_model->ClampValue(max);
    const complexM bounds = m_model->valuelimits.active().bounds;
    // Clamping can press both ends onto one limit: with limits 1 and 1000, a request for 2000 to
    // 3000 becomes 1000 to 1000. The full range from 1 to 1000 is used then, as an empty one could
    // not be coloured.
    if (min == max && (min == bounds.im || min == bounds.re)) {
        min = bounds.re;
        max = bounds.im;
    }
    minvalue = min;
    maxvalue = max;
}

void MeshView::CalcPseudoLogPrecision()
{
    // The precision lies three decades below the larger magnitude: 250 and 0.5 give decades 3 and
    // 0, hence 1. Zero has no logarithm and gets -100, which lets the other end decide.
    auto decade = [](double v) { return v == 0.0 ? -100.0 : std::ceil(std::log10(std::fabs(v))); };
    logprecision = std::pow(10.0, std::max(decade(maxvalue), decade(minvalue)) - 3.0);
}

void MeshView::ClearSelectionFlags()
{
    freeoutline.clear();
    m_model->ClearSelectionFlags();
}

void MeshView::meshInstalling(bool firstMesh, double h)
{
    // A new mesh has nothing under the cursor and returns to editing.
    editmode = 1;
    cursorcol = cursorrow = -1;
    if (firstMesh)
        SetRange(1, h + 10.0, h - 10.0); // the colour range around the first half-space value
    else
        freeoutline.clear();
}

void MeshView::meshInstalled()
{
    cursorvalue = m_model->halfspace;
    CalcPseudoLogPrecision();
}

void MeshView::saveView(undounit &u) const
{
    u.minvalue = minvalue;
    u.maxvalue = maxvalue;
    u.scaletype = scaletype;
    u.logprecision = logprecision;
    u.cellvalue = cellvalue;
}

void MeshView::restoreView(const undounit &u)
{
    minvalue = u.minvalue;
    maxvalue = u.maxvalue;
    scaletype = u.scaletype;
    logprecision = u.logprecision;
    cellvalue = u.cellvalue;
}

// Boundary nodes are tried first and win over labels, even a nearer one. The handle is written on
// success alone.
bool MeshView::PickLayerNode(double px, double py, int kind, const PixelMap &map,
                              LayerHandle &handle) const
{
    struct Nearest {
        double distance = std::numeric_limits<double>::infinity();
        LayerHandle handle;
        void offer(double d, LayerHandle h)
        {
            if (d < distance) {
                distance = d;
                handle = h;
            }
        }
    };
    const MeshModel &m = *m_model;
    const int n = static_cast<int>(m.layers.size());

    // Boundary handles of every layer but the top one, plain pixel distance.
    Nearest node;
    for (int i = 1; i < n; ++i) {
        const arofcomplexM &b = m.layers[static_cast<std::size_t>(i)].boundary;
        for (int k = 0; k < static_cast<int>(b.size()); ++k) {
            const complexM p = b[static_cast<std::size_t>(k)];
            node.offer(std::hypot(map.xToPixel(p.re) - px, map.zToPixel(p.im) - py), {0, i, k});
        }
    }
    if (node.distance < 4.0) {
        handle = node.handle;
        return true;
    }
    if (kind < 0 || kind >= kLayerParamKinds)
        return false;

    // Parameter labels at the middle depth of their layer; horizontal distance counts half.
    Nearest label;
    const double noCap = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        const arofdoubleM &values =
            m.layers[static_cast<std::size_t>(i)].params[static_cast<std::size_t>(kind)];
        const int count = static_cast<int>(values.size());
        for (int j = 0; j < count; ++j) {
            const double x = m.LayerNodeX(j, count);
            const double dx = map.xToPixel(x) - px;
            const double dy = map.zToPixel(m.LayerLabelDepth(i, x, m.zbottom, noCap)) - py;
            // Vertical distance counts about 0.7: 8 pixels sideways measure 4 and hit, 8 pixels
            // down measure 5.7 and miss.
            label.offer(std::sqrt((dx / 2) * (dx / 2) + dy * dy / 2), {1, i, j});
        }
    }
    if (label.distance < 5.0) {
        handle = label.handle;
        return true;
    }
    return false;
}

} // namespace kestrane
