#pragma once
// The axis editor of the 3D viewer's chart ("X-Axis", "Y-Axis", "Z-Axis"): the range, either
// following the viewer's extents or fixed by the user in the units the axis shows, and the
// direction. It edits a copy; OK refuses limits that are not numbers or give the axis no width.

#include <QDialog>

#include "views/sect3d_scene.h"

class QCheckBox;
class QLineEdit;

namespace kestrane {

struct Axis3dSettings {
    bool automatic = true;
    double minimum = 0.0, maximum = 1.0; // in the axis's own units
    bool inverted = false;
};

Axis3dSettings Axis3dSettingsOf(const Axis3d &axis);
// Fixed limits and the direction go to the axis; an automatic axis takes its range from the
// viewer's extents when they are next applied.
void ApplyAxis3dSettings(const Axis3dSettings &settings, Axis3d &axis);

class Axis3dEditor : public QDialog
{
    Q_OBJECT

public:
    // `displayFactor` turns the axis's values into the ones it shows (-1 for the vertical axis,
    // whose labels read as elevations).
    Axis3dEditor(const QString &caption, const Axis3dSettings &settings, double displayFactor,
                 QWidget *parent = nullptr);

    // The edited settings; valid after OK.
    Axis3dSettings settings() const { return m_settings; }

    QCheckBox *automaticBox = nullptr;
    QLineEdit *minimumEdit = nullptr; // shown units
    QLineEdit *maximumEdit = nullptr;
    QCheckBox *invertedBox = nullptr;

    void accept() override;

private:
    Axis3dSettings m_settings;
    double m_factor;
};

} // namespace kestrane
