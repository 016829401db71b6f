#pragma once
// "Build XY slices in surfer" (`SliceDialog`): the grid numbers, the number of slices, the table of
// their depths and the choice between a 3-D fence and separate maps.

#include <QDialog>

#include "numerics/arrays.h"
#include "views/slice_maps.h"

class QCheckBox;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kestrane {

class SliceDialog : public QDialog {
    Q_OBJECT
public:
    explicit SliceDialog(QWidget *parent);

    QSpinBox *xGridSpin = nullptr; // "X grid number"
    QSpinBox *yGridSpin = nullptr; // "Y grid number"
    QSpinBox *sliceCountSpin = nullptr; // "XY slice number"
    QTableWidget *depthTable = nullptr; // "# slice", "Depth"
    QCheckBox *fenceCheck = nullptr; // "3D"
    QPushButton *buildButton = nullptr; // "Build"

    SliceDepthRange range; // what the table proposes and accepts
    arofdoubleM depths;    // proposed, then the accepted ones

    void SetSliceCount(int n);
    // Accepts the table's depths within the range and closes with OK, also with none.
    void onBuildClicked();
};

} // namespace kestrane
