/*
 * Lets a user edit one axis of the 3D chart in a dialog: automatic scaling, the two limits and the
 * inversion. Settings are read from an axis, edited as a copy in m_settings and written back to an
 * axis by separate functions, so the dialog never touches the axis itself. Limits are stored in
 * axis units but shown multiplied by m_factor, and accept() divides by the same factor. m_settings
 * changes only when accept() finds the input usable.
 */
#include "views/ui/axis3d_editor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include <algorithm>

#include "numerics/arrays.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

QString shown(double v)
{
    return QString::fromStdString(ValueToStr(v, 1, true));
}

void mark(QLineEdit *edit, bool bad)
{
    edit->setStyleSheet(bad ? QStringLiteral("background-color: #ffc0c0") : QString());
}

} // namespace

Axis3dSettings Axis3dSettingsOf(const Axis3d &axis)
{
    return {axis.automatic, axis.minimum, axis.maximum, axis.inverted};
}

// With automatic set, the limits in the settings are not passed on, so the axis keeps the range it
// has.
void ApplyAxis3dSettings(const Axis3dSettings &settings, Axis3d &axis)
{
    axis.automatic = settings.automatic;
    axis.inverted = settings.inverted;
    if (!settings.automatic)
        axis.SetMinMax(settings.minimum, settings.maximum);
}

// A factor of 0 is replaced by 1 because accept() divides by it.
Axis3dEditor::Axis3dEditor(const QString &caption, const Axis3dSettings &settings,
                           double displayFactor, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_factor(displayFactor == 0.0 ? 1.0 : displayFactor)
{
    setObjectName(QStringLiteral("Axis3dEditor"));
    setWindowTitle(caption);
    auto *form = new QFormLayout(this);
    automaticBox = new QCheckBox(tr("Automatic"), this);
    automaticBox->setObjectName(QStringLiteral("automaticBox"));
    automaticBox->setChecked(settings.automatic);
    form->addRow(automaticBox);
    // The limits as the axis shows them: a negative factor swaps their ends.
    const double a = settings.minimum * m_factor, b = settings.maximum * m_factor;
    // With limits 10 and 30 and a factor of -1 the products are -10 and -30; sorting them puts -30
    // under Minimum and -10 under Maximum.
    minimumEdit = new QLineEdit(shown(std::min(a, b)), this);
    minimumEdit->setObjectName(QStringLiteral("minimumEdit"));
    maximumEdit = new QLineEdit(shown(std::max(a, b)), this);
    maximumEdit->setObjectName(QStringLiteral("maximumEdit"));
    form->addRow(tr("Minimum"), minimumEdit);
    form->addRow(tr("Maximum"), maximumEdit);
    invertedBox = new QCheckBox(tr("Inverted"), this);
    invertedBox->setObjectName(QStringLiteral("invertedBox"));
    invertedBox->setChecked(settings.inverted);
    form->addRow(invertedBox);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &Axis3dEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const auto follow = [this](bool automatic) {
        minimumEdit->setEnabled(!automatic);
        maximumEdit->setEnabled(!automatic);
    };
    connect(automaticBox, &QCheckBox::toggled, this, follow);
    // toggled fires only on a change, and the box was set before the connection, so the first
    // state is applied by hand.
    follow(settings.automatic);
}

void Axis3dEditor::accept()
{
    // Starting from m_settings keeps the earlier limits when automatic is checked, since the edit
    // fields are then not read.
    Axis3dSettings s = m_settings;
    s.automatic = automaticBox->isChecked();
    s.inverted = invertedBox->isChecked();
    if (!s.automatic) {
        const double low = StrToValue(minimumEdit->text().trimmed().toStdString());
        const double high = StrToValue(maximumEdit->text().trimmed().toStdString());
        // Each limit a number, and the maximum above the minimum: an axis without width could
        // place nothing.
        const bool badLow = isMissing(low);
        // A wrong order is blamed on the maximum, and only if the minimum is a number; equal
        // limits count as wrong too.
        const bool badHigh = isMissing(high) || (!badLow && !(high > low));
        mark(minimumEdit, badLow);
        mark(maximumEdit, badHigh);
        if (badLow || badHigh)
            return;
        // The way back from the display: -30 and -10 with a factor of -1 become 30 and 10 and are
        // stored as 10 and 30.
        s.minimum = std::min(low / m_factor, high / m_factor);
        s.maximum = std::max(low / m_factor, high / m_factor);
    }
    m_settings = s;
    QDialog::accept();
}

} // namespace kestrane
