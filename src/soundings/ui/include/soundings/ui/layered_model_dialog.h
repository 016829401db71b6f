#pragma once
// The layered model's "Settings" dialog: the settings of its start model and the layer grid, one
// row per layer, with the values of one parameter kind and the thicknesses or depths of the
// boundaries. Made once with the main window and kept to the end of the program. Every accepted
// edit goes into the working model at once and a deep copy of it to the section's mesh model.

#include <QDialog>

#include <functional>
#include <string>

#include "charts/polygon/polygon_dxf.h"
#include "soundings/layered_model.h"

#pragma push_macro("slots")
#undef slots
#include "interp/sounding_services.h"
#pragma pop_macro("slots")

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace kestrane {

namespace plot {
class Chart;
} // namespace plot

// The DXF drawing of the layered model: the layer outlines on "0", the values of one kind on
// "labels" (empty without drawLabels), the section's axes on "axises". Fails, writing nothing,
// when a scale is not a number above 0.
Expected<void> ExportLayersDXF(const LayeredModel &model, const std::string &fileName,
                               const OutputScales &scales, plot::Chart &section, bool drawLabels,
                               int kind);

class LayeredModelSettingsDialog : public QDialog, public LayeredModelDialog
{
    Q_OBJECT

public:
    explicit LayeredModelSettingsDialog(QWidget *parent = nullptr);

    LayeredModel &model() { return m_model; }
    const LayeredModel &model() const { return m_model; }

    // The section's mesh model (its relief, cells and shown layers) and the main window's facts.
    void setMesh(MeshModel *mesh) { m_model.mesh = mesh; }
    void setFacts(std::function<LayeredMainFacts()> facts) { m_model.facts = std::move(facts); }
    // The section took a copy of the working model: redraw it.
    std::function<void()> onSectionChanged;
    // The section chart whose depth axis frames the exports, and the "Draw labels" mark.
    plot::Chart *section = nullptr;
    std::function<bool()> drawLabels;

    // --- LayeredModelDialog ----------------------------------------------------------------
    void CopyLayers(const alayers &source) override;
    // Gravity and magnetics through GravMagForward, then the soundings through the context's
    // engines (SRT, TEM, VES, MT in that order).
    Expected<void> ForwardAll(const LayeredMethodFlags &flags,
                              const LayeredForwardContext &context) override;
    Expected<void> JointInversion(const LayeredMethodFlags &flags,
                                  const LayeredInversionContext &context) override;
    // The joint inversion of the working model (its state after the last run).
    LayeredJoint &joint() { return m_joint; }
    void InitFromMain() override;
    void BuildStartModel() override;
    const alayers &layers() const override { return m_model.layers; }
    int ParameterKind() const override;
    void SetParameterKind(int kind) override;
    void ForgetShownKind() override { m_model.ShownParameterKind = -1; }
    void LayersToGrid(int kind) override;
    void ShowModal() override { exec(); }
    void GridToLayers(int kind) override;
    void SaveToMesh() override { m_model.SaveToMesh(); }
    void LoadFromMesh() override { m_model.LoadFromMesh(); }
    Expected<void> SaveLayersGrid(const std::string &fileName) override;
    Expected<void> SaveLayersBLN(const std::string &fileName) override;
    Expected<bool> ExportLayersDXF(const std::string &fileName) override;

    // The frame of the section's depth axis.
    LayersExportFrame exportFrame() const;

    // The gravity and magnetic response of the working model at the context's active line: the
    // full one (-1, -1), one layer's strips (layer, -1) or the edges that move with one boundary
    // node (-1, node). Edge parts that did not converge are counted in droppedParts().
    Expected<void> GravMagForward(int layer, int node, const LayeredForwardContext &context);
    int droppedParts() const { return m_droppedParts; }
    // The joint inversion's gravity and magnetic data of the active line, in its order (the
    // observed curves that the main window shows).
    arofdoubleM GatherGravMagData(const survey &s, int what) const;
    arofintM GravMagDataMethods(const survey &s) const;

    QLineEdit *startThicknessEdit = nullptr; // start thickness
    QLineEdit *thicknessFactorEdit = nullptr; // thickness factor
    QLineEdit *startValueEdit = nullptr; // start value of the shown kind
    QSpinBox *layersSpin = nullptr; // layers
    QSpinBox *geometryNodesSpin = nullptr; // geometry nodes
    QSpinBox *firstLayerNodesSpin = nullptr; // parameter nodes of the first layer
    QSpinBox *otherLayerNodesSpin = nullptr; // parameter nodes of the others
    QComboBox *kindCombo = nullptr;
    QCheckBox *depthsCheck = nullptr;
    QToolButton *buildButton = nullptr;
    QTableWidget *layerGrid = nullptr;

    // An edited cell (grid row, 1 for the first layer): checked, applied and pushed to the
    // section when accepted; a refused text leaves cell and model as they were.
    bool validateCell(int column, int row, const QString &text);

public Q_SLOTS:
    void onBuildClicked();
    void onKindChanged();
    void onDepthsClicked();

private:
    LayerGridView readView() const;
    void showView(const LayerGridView &view);
    void pushToSection();
    void joinEngines(const LayeredForwardContext &context);

    LayeredModel m_model;
    LayeredJoint m_joint {m_model};
    bool m_showing = false; // the grid is being filled: no edit to check
    int m_droppedParts = 0; // of the last gravity and magnetic response
};

} // namespace kestrane
