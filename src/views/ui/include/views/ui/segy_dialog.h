#pragma once
// "SegY export": asks for the depth step, then for the file, and writes the mesh model as SEG-Y
// traces. A cancelled file choice keeps the dialog open.

#include <QDialog>
#include <QString>

#include <functional>

#include "views/segy_export.h"

class QLineEdit;
class QPushButton;

namespace kestrane {

class SegyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SegyDialog(QWidget *parent = nullptr);

    // What is exported, read when "Ok" is pressed.
    std::function<SegyModelInput()> model;
    // The file (empty: cancelled); a save dialog unless replaced.
    std::function<QString()> chooseFile;
    // A failure's message; a message box unless replaced.
    std::function<void(const QString &)> showError;

    // The step in depthStepEdit, the file, the export; the dialog closes after a written file.
    void onOkClicked();
    Expected<void> WriteSegy(const QString &fileName);

    QLineEdit *depthStepEdit = nullptr; // "Depth step, meters"
    QPushButton *okButton = nullptr; // "Ok"
};

} // namespace kestrane
