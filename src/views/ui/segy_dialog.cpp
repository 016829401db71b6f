/*
 * Asks for a depth step and writes the model to a .sgy file. The Ok handler checks the step, gets
 * a name from chooseFile, sets the extension and calls WriteSegy, which reads the step again from
 * the same field. Refusals and failed writes are shown through showError, and only a successful
 * write accepts the dialog.
 */
#include "views/ui/segy_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "charts/translated_error.h"
#include "numerics/number_text.h"

namespace kestrane {

SegyDialog::SegyDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("sgyfrm"));
    setWindowTitle(tr("SegY export"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Depth step, meters"), this), 0, 0);
    depthStepEdit = new QLineEdit(QStringLiteral("0.1"), this);
    depthStepEdit->setObjectName(QStringLiteral("Edit1"));
    grid->addWidget(depthStepEdit, 0, 1);
    okButton = new QPushButton(tr("Ok"), this);
    okButton->setObjectName(QStringLiteral("Button1"));
    okButton->setDefault(true);
    grid->addWidget(okButton, 1, 1);
    connect(okButton, &QPushButton::clicked, this, &SegyDialog::onOkClicked);
    chooseFile = [this] {
        return QFileDialog::getSaveFileName(this, tr("Export model to SEG-Y"), QString(),
                                            tr("SEGY files") + QStringLiteral(" (*.sgy)"));
    };
    showError = [this](const QString &text) { QMessageBox::critical(this, windowTitle(), text); };
}

Expected<void> SegyDialog::WriteSegy(const QString &fileName)
{
    const double step = StrToValue(depthStepEdit->text().trimmed().toStdString());
    // model is called to get the cells, so an unset one is turned into an error value here first.
    if (!model)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "The model has no cells to export."));
    return kestrane::WriteSegy(fileName.toStdString(), model(), step);
}

void SegyDialog::onOkClicked()
{
    // A step the export cannot use is refused before a file is asked for.
    const double step = StrToValue(depthStepEdit->text().trimmed().toStdString());
    // The negated comparison also refuses NaN, which a test for step <= 0 would let through.
    if (isMissing(step) || !(step > 0)) {
        depthStepEdit->setStyleSheet(QStringLiteral("background: #ffc0c0"));
        depthStepEdit->setFocus();
        showError(tr("The depth step must be a positive number."));
        return;
    }
    depthStepEdit->setStyleSheet(QString());
    QString name = chooseFile ? chooseFile() : QString();
    if (name.isEmpty())
        return;
    // Only the last suffix is replaced, its dot being the extra 1: "line" and "line.dat" both
    // become "line.sgy", while "a.b.sgy" stays as it is.
    const QFileInfo info(name);
    name = (info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1))
        + QStringLiteral(".sgy");
    const Expected<void> written = WriteSegy(name);
    // After a failed write the dialog stays open with its step, so Ok can be pressed again.
    if (!written) {
        showError(TranslatedError(written.error()));
        return;
    }
    accept();
}

} // namespace kestrane
