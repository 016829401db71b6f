/*
 * Asks for a node's position, radius and fixed flag in a modal form, handling the three numbers as
 * text throughout. ShowNodeDialog fills the form from the caller's fields, runs it and copies the
 * edited values back on acceptance; after a cancel the caller's fields are as before. Acceptance
 * passes through the overridden accept(), which keeps the form open until the three texts read as
 * numbers.
 */
#include "charts/polygon/node_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "numerics/number_text.h"

namespace kestrane {

NodeDialog::NodeDialog(const NodeDialogFields &f, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ndset"));
    setWindowTitle(tr("Node"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // The widgets have the dialog as parent, so Qt deletes them with it and the raw member
    // pointers need no cleanup.
    const auto field = [this, form](const char *name, const QString &label, const std::string &t) {
        auto *e = new QLineEdit(QString::fromStdString(t), this);
        e->setObjectName(QLatin1String(name));
        form->addRow(label, e);
        return e;
    };
    m_x = field("Edit1", tr("  X position, m"), f.x);
    m_z = field("Edit2", tr("  Z position, m"), f.z);
    m_radius = field("Edit3", tr(" Radius, m"), f.radius);
    m_fixed = new QCheckBox(tr("Fixed"), this);
    m_fixed->setObjectName(QStringLiteral("CheckBox1"));
    m_fixed->setToolTip(tr("Fixed in inversion"));
    m_fixed->setChecked(f.fixed);
    form->addRow(m_fixed);
    layout->addLayout(form);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->hide();
    layout->addWidget(m_message);
    auto *apply = new QPushButton(tr("Apply"), this);
    apply->setObjectName(QStringLiteral("abcPicBtn3"));
    // Enter in a line edit presses the default button, so it takes the same checked path as a
    // click.
    apply->setDefault(true);
    connect(apply, &QPushButton::clicked, this, &NodeDialog::accept);
    layout->addWidget(apply);
}

NodeDialogFields NodeDialog::fields() const
{
    return {m_x->text().toStdString(), m_z->text().toStdString(), m_radius->text().toStdString(),
            m_fixed->isChecked()};
}

void NodeDialog::accept()
{
    // A text that is no number would put the missing-value marker into the node.
    for (QLineEdit *e : {m_x, m_z, m_radius}) {
        const bool valid = StrToValue(e->text().toStdString()) != kMissing;
        // Clearing the style on a valid text removes the pink left by an earlier failed try. The
        // loop stops at the first bad text, so with x and z both wrong x alone is marked, focused
        // and selected.
        e->setStyleSheet(valid ? QString() : QStringLiteral("background: #ffc0c0"));
        if (!valid) {
            m_message->setText(tr("Enter a number."));
            m_message->show();
            e->setFocus();
            e->selectAll();
            return;
        }
    }
    QDialog::accept();
}

bool ShowNodeDialog(NodeDialogFields &fields, QWidget *parent)
{
    NodeDialog d(fields, parent);
    if (d.exec() != QDialog::Accepted)
        return false;
    fields = d.fields();
    return true;
}

} // namespace kestrane
