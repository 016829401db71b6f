#pragma once
// What the DXF export of the polygon chart asks for: the output scales and their dialog
// "Output scales" (one for the whole run).

#include <QDialog>

#include <array>

class QLineEdit;

namespace kestrane {

// Drawing units per model unit: X = x S H, Y = z S V.
struct OutputScales {
    double H = 1.0; // horizontal scale
    double V = 1.0; // vertical scale
    double S = 1.0; // drawing units per metre
};

class OutputScalesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OutputScalesDialog(QWidget *parent = nullptr);

    // The dialog of the run, made at first use over `parent`; it keeps its texts between uses.
    static OutputScalesDialog &instance(QWidget *parent);

    // Shows the dialog modally; true with the three numbers when it was accepted.
    bool edit(OutputScales &scales);
    // The numbers of the edits; false when one is not a number above 0 (that edit is marked).
    bool read(OutputScales &scales);

    QLineEdit *horizontalScaleEdit = nullptr; // horizontal scale
    QLineEdit *verticalScaleEdit = nullptr; // vertical scale
    QLineEdit *metreScaleEdit = nullptr; // metre scale

public Q_SLOTS:
    // Refuses a value that is not a number above 0: that edit is marked and takes the focus.
    void accept() override;
};

} // namespace kestrane
