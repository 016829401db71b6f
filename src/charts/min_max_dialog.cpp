/*
 * Asks for a minimum and a maximum in two text fields and hands them back when they form an
 * acceptable pair. The dialog checks each field by itself and stays open while one is bad; once it
 * has closed, AcceptMinMax parses the same texts again and checks their order. The caller's values
 * change only when true is returned: cancelled, unchanged and rejected input all give false.
 */
#include "charts/min_max_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "numerics/arrays.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

// The field check and AcceptMinMax both parse here, so they agree on which texts count as missing.
double parse(const MinMaxRequest &r, const std::string &text)
{
    return StrToValue(text, true, r.lowBound, r.highBound);
}

// Kind 0 shows whole numbers, halves going to the even neighbour: 2.5 as 2, 3.5 as 4.
QString shown(const MinMaxRequest &r, double v)
{
    if (r.kind == 0 && !isMissing(v))
        return QString::fromStdString(ValueToStr(roundHalfEven(v), 0));
    return QString::fromStdString(ValueToStr(v, r.decimals, true));
}

} // namespace

bool MinMaxFieldValid(const MinMaxRequest &r, const std::string &text)
{
    return r.allowMissing || !isMissing(parse(r, text));
}

// The texts come minimum first, the values maximum first. New values are written at once and put
// back at the end if nothing changed or the order is wrong.
bool AcceptMinMax(const MinMaxRequest &r, const std::string &minText, const std::string &maxText,
                  double &maximum, double &minimum)
{
    const double oldMin = minimum, oldMax = maximum;
    bool taken = false;
    const auto take = [&](const std::string &text, double &value) {
        double v = parse(r, text);
        if (r.kind == 0) {
            if (isMissing(v))
                return;
            v = roundHalfEven(v);
        } else if (isMissing(v) && !r.allowMissing) {
            return;
        }
        if (v != value) {
            value = v;
            taken = true;
        }
    };
    take(minText, minimum);
    take(maxText, maximum);
    // With allowMissing, kind 0 takes reversed limits; the other kinds skip the order check only
    // while a limit is missing.
    bool rejected = false;
    if (r.kind == 0) {
        rejected = maximum < minimum && !r.allowMissing;
    } else if (isMissing(minimum) || isMissing(maximum)) {
        rejected = minimum > maximum && !r.allowMissing;
    } else {
        rejected = minimum > maximum;
    }
    if (!taken || rejected) {
        minimum = oldMin;
        maximum = oldMax;
        return false;
    }
    return true;
}

MinMaxDialog::MinMaxDialog(const MinMaxRequest &request, double maximum, double minimum,
                           QWidget *parent)
    : QDialog(parent), m_request(request)
{
    setWindowTitle(request.caption);
    auto *form = new QFormLayout(this);
    m_min = new QLineEdit(shown(request, minimum), this);
    m_min->setObjectName(QStringLiteral("min"));
    m_max = new QLineEdit(shown(request, maximum), this);
    m_max->setObjectName(QStringLiteral("max"));
    form->addRow(tr("Set minimal value"), m_min);
    form->addRow(tr("Set maximal value"), m_max);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &MinMaxDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MinMaxDialog::reject);
}

void MinMaxDialog::accept()
{
    bool ok = true;
    // Both fields are checked, so both can turn red; the first bad one gets the focus.
    for (QLineEdit *e : {m_min, m_max}) {
        const bool valid = MinMaxFieldValid(m_request, e->text().toStdString());
        e->setStyleSheet(valid ? QString() : QStringLiteral("background: #ffc0c0"));
        if (!valid && ok) {
            e->setFocus();
            e->selectAll();
        }
        ok = ok && valid;
    }
    if (ok)
        QDialog::accept();
}

bool AskMinMax(const MinMaxRequest &request, double &maximum, double &minimum, QWidget *parent)
{
    MinMaxDialog dialog(request, maximum, minimum, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return AcceptMinMax(request, dialog.minEdit()->text().toStdString(),
                        dialog.maxEdit()->text().toStdString(), maximum, minimum);
}

} // namespace kestrane
