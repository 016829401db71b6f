#include "app/small_dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "charts/min_max_dialog.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

QLineEdit *edit(QWidget *parent, const QString &name, const QString &text = {})
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

} // namespace

Tinffrm::Tinffrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("inffrm"));
    setWindowTitle(tr("Infinite nodes"));
    auto *form = new QFormLayout(this);
    Edit1 = edit(this, QStringLiteral("Edit1"), QStringLiteral("*"));
    Edit1->setToolTip(tr("For nodes connected to left and right edges\n* for  automatic choice"));
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(0, 200);
    SpinEdit1->setToolTip(
        tr("For nodes connected to left and bottom edge\nIn percent of horizontal infinity"));
    CheckBox1 = new QCheckBox(tr("Infinite mode"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    btn1 = new QPushButton(tr("Apply"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    Button1 = new QPushButton(tr("Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    form->addRow(tr("Horizontal infinity, m"), Edit1);
    form->addRow(tr("Vertical infinity, %"), SpinEdit1);
    form->addRow(CheckBox1);
    form->addRow(btn1, Button1);
    connect(btn1, &QPushButton::clicked, this, &Tinffrm::btn1Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void Tinffrm::btn1Click()
{
    btn1->setEnabled(false);
    if (onApply)
        onApply();
    btn1->setEnabled(true);
}

Tprjinf::Tprjinf(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("prjinf"));
    setWindowTitle(tr("Project information"));
    setSizeGripEnabled(true);
    auto *form = new QFormLayout(this);
    const char *labels[] = {"   Company",  "   Client",     "  Territory",  "  Project title",
                            "  Project dates", "  Coordinates", "  Instruments", "  Operators"};
    // The mirrored fields and their cell (column, row) of the information grid.
    constexpr int kCells[10][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3},
                                   {-1, -1}, {1, 0}, {1, 1}, {-1, -1}, {-1, -1}};
    for (int i = 0; i < 10; ++i) {
        Edit[i] = edit(this, QStringLiteral("Edit%1").arg(i + 1));
        if (i < 8)
            form->addRow(tr(labels[i]), Edit[i]);
        else
            form->addRow(Edit[i]);
        const int column = kCells[i][0];
        const int row = kCells[i][1];
        if (column >= 0)
            // Typing only: texts set when the dialog opens are not mirrored.
            connect(Edit[i], &QLineEdit::textEdited, this, [this, column, row](const QString &t) {
                if (onMirror)
                    onMirror(column, row, t);
            });
    }
}

Tmmfrm::Tmmfrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("mmfrm"));
    setWindowTitle(tr("Set minmax values"));
    auto *form = new QFormLayout(this);
    Edit3 = edit(this, QStringLiteral("Edit3"));
    Edit1 = edit(this, QStringLiteral("Edit1"));
    form->addRow(tr("  Minimal value"), Edit3);
    form->addRow(tr("  Maximal value"), Edit1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    connect(Edit3, &QLineEdit::textEdited, this, &Tmmfrm::valuesTyped);
    connect(Edit1, &QLineEdit::textEdited, this, &Tmmfrm::valuesTyped);
}

void Tmmfrm::valuesTyped()
{
    const MinMaxRequest numbers; // real fields without bounds, no missing values
    const std::string low = Edit3->text().trimmed().toStdString();
    const std::string high = Edit1->text().trimmed().toStdString();
    lowvalue = StrToValue(low);
    highvalue = StrToValue(high);
    if (MinMaxFieldValid(numbers, low) && MinMaxFieldValid(numbers, high) && lowvalue <= highvalue
        && OnValuesChange)
        OnValuesChange(*this);
}

void WireSmallDialogs(TMainForm &w)
{
    MainMenus &menus = *w.views().menus;

    menus.wire("Infiniteborders1", [&w, &menus] {
        MainWindowState &state = w.state();
        survey &s = state.survdata;
        QAction *item = menus.action("Infiniteborders1");
        // The click toggled the mark; the dialog starts from the setting itself.
        const bool on = s.infinitenodes;
        item->setChecked(on);
        Tinffrm &d = w.dialogs().get<Tinffrm>();
        arofdoubleM *settings = s.activeline >= 0 && std::size_t(s.activeline) < s.lines.size()
            ? &s.lines[std::size_t(s.activeline)].linesettings
            : nullptr;
        d.CheckBox1->setChecked(on);
        double horizontal = kMissing;
        if (on && settings && settings->size() > std::size_t(kSetHorizontalInfinity))
            horizontal = (*settings)[std::size_t(kSetHorizontalInfinity)];
        d.Edit1->setText(QString::fromStdString(ValueToStr(horizontal, 0, true)));
        d.SpinEdit1->setValue(int(std::lround(state.vertinfinity * 100.0)));
        d.onApply = [&w, &d, item] {
            MainWindowState &st = w.state();
            survey &sv = st.survdata;
            item->setChecked(d.CheckBox1->isChecked());
            if (sv.activeline >= 0 && std::size_t(sv.activeline) < sv.lines.size()) {
                arofdoubleM &ls = sv.lines[std::size_t(sv.activeline)].linesettings;
                if (ls.size() < std::size_t(kLineSettingsFullCount))
                    ls.resize(kLineSettingsFullCount, kMissing);
                ls[std::size_t(kSetHorizontalInfinity)] =
                    StrToValue(d.Edit1->text().trimmed().toStdString());
            }
            sv.infinitenodes = d.CheckBox1->isChecked();
            st.vertinfinity = d.SpinEdit1->value() / 100.0;
            st.forward.matrixdirty = true;
            st.forward.forwardmatrix.clear();
            if (st.dataloaded)
                if (QAction *forward = w.views().menus->action("SpeedButton6"))
                    forward->trigger();
        };
        d.exec();
        // However it was closed, the values are applied.
        d.btn1Click();
    });

    menus.wire("Projectinformation1", [&w] {
        if (w.state().survdata.lines.empty())
            return;
        std::vector<QString> &info = w.data().prjinfo;
        if (info.size() < 10)
            info.resize(10);
        Tprjinf &d = w.dialogs().get<Tprjinf>();
        for (int i = 0; i < 10; ++i)
            d.Edit[i]->setText(info[std::size_t(i)]);
        d.exec();
        for (int i = 0; i < 10; ++i)
            info[std::size_t(i)] = d.Edit[i]->text();
    });
}

} // namespace kestrane
