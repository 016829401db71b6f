#pragma once
// "Build XY slices in surfer" (`Tsrffrm`): the grid numbers, the number of slices, the table of
// their depths and the choice between a 3-D fence and separate maps.

#include <QDialog>

#include "numerics/arrays.h"
#include "views/slice_maps.h"

class QCheckBox;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kestrane {

class Tsrffrm : public QDialog {
    Q_OBJECT
public:
    explicit Tsrffrm(QWidget *parent);

    QSpinBox *SpinEdit1 = nullptr; // "X grid number"
    QSpinBox *SpinEdit2 = nullptr; // "Y grid number"
    QSpinBox *SpinEdit3 = nullptr; // "XY slice number"
    QTableWidget *AdvStringGrid1 = nullptr; // "# slice", "Depth"
    QCheckBox *CheckBox1 = nullptr; // "3D"
    QPushButton *Button1 = nullptr; // "Build"

    SliceDepthRange range; // what the table proposes and accepts
    arofdoubleM depths;    // proposed, then the accepted ones

    void SetSliceCount(int n);
    // Accepts the table's depths within the range and closes with OK, also with none.
    void Button1Click();
};

} // namespace kestrane
