/*
 * Switches the view between the polygon, mesh and layered forms of the model. Each switch needs a
 * ready survey, stores a visible polygon drawing in the line before its view is closed, and ends
 * by attaching to the chart that is then visible.
 */
#include "interp/model_form.h"

namespace kestrane {

void ModelFormController::leavePolygonView()
{
    // Storing depends on the chart being visible and closing on the active form, so the two are
    // tested separately.
    if (m_view.polygonChartVisible())
        m_view.storePolygonsInLine();
    if (m_view.activeForm() == ModelForm::Polygon)
        m_view.SetPolygonView(false);
}

void ModelFormController::enterPolygonMode()
{
    if (!m_view.surveyReady())
        return;
    // Entering again from polygon mode also passes here, so current edits are stored before the
    // view is set up anew.
    if (m_view.polygonChartVisible())
        m_view.storePolygonsInLine();
    if (m_view.activeForm() == ModelForm::Layered)
        m_view.SetLayeredView(false, true);
    m_view.SetPolygonView(true);
    m_view.resetPolygonUndo();
    m_view.setModeButtons(ModelForm::Polygon);
    m_view.PlotObsPoints();
    m_view.showPolygonTools(true);
    m_view.hideMeshTools();
    m_view.forward();
    m_view.attachToVisibleChart();
}

void ModelFormController::enterMeshMode()
{
    if (!m_view.surveyReady())
        return;
    // Read before any view is closed, so both tests below see the form being left.
    const ModelForm before = m_view.activeForm();
    if (m_view.polygonChartVisible())
        m_view.storePolygonsInLine();
    if (before == ModelForm::Polygon)
        m_view.SetPolygonView(false);
    if (before == ModelForm::Layered)
        m_view.SetLayeredView(false, true);
    m_view.setModeButtons(ModelForm::Mesh);
    m_view.forward();
    m_view.PlotObsPoints();
    m_view.showPolygonTools(false);
    m_view.attachToVisibleChart();
}

void ModelFormController::enterLayeredMode()
{
    if (!m_view.surveyReady())
        return;
    leavePolygonView();
    m_view.SetLayeredView(true, true);
    m_view.setModeButtons(ModelForm::Layered);
    m_view.PlotObsPoints();
    m_view.showPolygonTools(false);
    m_view.hideMeshTools();
    m_view.forward();
    m_view.attachToVisibleChart();
}

} // namespace kestrane
