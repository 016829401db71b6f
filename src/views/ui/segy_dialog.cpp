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

Tsgyfrm::Tsgyfrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("sgyfrm"));
    setWindowTitle(tr("SegY export"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Depth step, meters"), this), 0, 0);
    Edit1 = new QLineEdit(QStringLiteral("0.1"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    grid->addWidget(Edit1, 0, 1);
    Button1 = new QPushButton(tr("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    grid->addWidget(Button1, 1, 1);
    connect(Button1, &QPushButton::clicked, this, &Tsgyfrm::Button1Click);
    chooseFile = [this] {
        return QFileDialog::getSaveFileName(this, tr("Export model to SEG-Y"), QString(),
                                            tr("SEGY files") + QStringLiteral(" (*.sgy)"));
    };
    showError = [this](const QString &text) { QMessageBox::critical(this, windowTitle(), text); };
}

Expected<void> Tsgyfrm::WriteSegy(const QString &fileName)
{
    const double step = StrToValue(Edit1->text().trimmed().toStdString());
    if (!model)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "The model has no cells to export."));
    return kestrane::WriteSegy(fileName.toStdString(), model(), step);
}

void Tsgyfrm::Button1Click()
{
    // A step the export cannot use is refused before a file is asked for.
    const double step = StrToValue(Edit1->text().trimmed().toStdString());
    if (isMissing(step) || !(step > 0)) {
        Edit1->setStyleSheet(QStringLiteral("background: #ffc0c0"));
        Edit1->setFocus();
        showError(tr("The depth step must be a positive number."));
        return;
    }
    Edit1->setStyleSheet(QString());
    QString name = chooseFile ? chooseFile() : QString();
    if (name.isEmpty())
        return;
    const QFileInfo info(name);
    name = (info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1))
        + QStringLiteral(".sgy");
    const Expected<void> written = WriteSegy(name);
    if (!written) {
        showError(TranslatedError(written.error()));
        return;
    }
    accept();
}

} // namespace kestrane
