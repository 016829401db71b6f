#pragma once
// The "Node" dialog of the polygon chart: a node's position, radius and fixed flag as text. OK
// ("Apply") is refused while a field holds no number; the field is marked and a message says so.

#include <QDialog>

#pragma push_macro("slots")
#undef slots
#include "charts/core/polygon_editor.h"
#pragma pop_macro("slots")

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kestrane {

class NodeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NodeDialog(const NodeDialogFields &fields, QWidget *parent = nullptr);
    NodeDialogFields fields() const;

    QLineEdit *xEdit() const { return m_x; }
    QLineEdit *zEdit() const { return m_z; }
    QLineEdit *radiusEdit() const { return m_radius; }
    QCheckBox *fixedBox() const { return m_fixed; }
    QLabel *messageLabel() const { return m_message; }

public Q_SLOTS:
    void accept() override;

private:
    QLineEdit *m_x, *m_z, *m_radius;
    QCheckBox *m_fixed;
    QLabel *m_message;
};

// Shows the dialog modally; true on OK with the fields as entered.
bool ShowNodeDialog(NodeDialogFields &fields, QWidget *parent);

} // namespace kestrane
