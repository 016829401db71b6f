#pragma once
// The "Cross-gradient" submenu of the inversion menu: the partner of the coupled inversion (the
// other potential field, the seismic velocities, the section's background picture) and the
// options of the coupling term. The settings stay in InversionSettings; the items show them.
// Also installs the first-arrival modeller that coupled runs with seismic data use.

#include <QString>

namespace kestrane {

class TMainForm;

// A "Pushing factor" answer: a number not below 0, else 1.0.
bool TakePushingFactor(const QString &answer, double &value);

// Captions and enabled states of the submenu's items, as it opens.
void ShowCrossGradientStates(TMainForm &w);

// Called once when the main window has made its menus.
void WireCrossGradientMenu(TMainForm &w);

// The engine's factory of the mesh first-arrival modeller, and the notices of its runs.
void InstallSeismicModeller(TMainForm &w);

} // namespace kestrane
