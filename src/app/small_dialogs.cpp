/*
 * Builds the small dialogs of the main window, turns their typed text back into numbers, and wires
 * two of them to menu items. The number fields are plain line edits parsed with StrToValue when
 * they are read, so the readers test for a missing value instead of relying on the widget to
 * refuse bad text. Dialogs obtained through the form's dialogs() are shared between callers:
 * whoever opens one fills it first and puts back what it changed on the way out. Work done while a
 * dialog is open goes through callbacks such as onApply, onMirror and OnValuesChange, which are
 * tested before the call and may be unset.
 */
#include "app/small_dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/dialog_hub.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "charts/min_max_dialog.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

// The Qt parent owns the field, so the dialogs keep bare pointers and do not delete them. The
// object name lets the field be found with findChild.
QLineEdit *edit(QWidget *parent, const QString &name, const QString &text = {})
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

} // namespace

// Apply runs onApplyClicked and leaves the dialog open, while Close only ends exec(). The dialog
// writes no setting itself: the callback in onApply reads the widgets and stores them.
InfiniteNodesDialog::InfiniteNodesDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("inffrm"));
    setWindowTitle(tr("Infinite nodes"));
    auto *form = new QFormLayout(this);
    horizontalEdit = edit(this, QStringLiteral("Edit1"), QStringLiteral("*"));
    horizontalEdit->setToolTip(
        tr("For nodes connected to left and right edges\n* for  automatic choice"));
    verticalSpin = new QSpinBox(this);
    verticalSpin->setObjectName(QStringLiteral("SpinEdit1"));
    // The spin box clamps what it is given to this range, so a larger stored percentage is shown,
    // and later applied, as 200.
    verticalSpin->setRange(0, 200);
    verticalSpin->setToolTip(
        tr("For nodes connected to left and bottom edge\nIn percent of horizontal infinity"));
    infiniteModeCheck = new QCheckBox(tr("Infinite mode"), this);
    infiniteModeCheck->setObjectName(QStringLiteral("CheckBox1"));
    applyButton = new QPushButton(tr("Apply"), this);
    applyButton->setObjectName(QStringLiteral("btn1"));
    closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("Button1"));
    form->addRow(tr("Horizontal infinity, m"), horizontalEdit);
    form->addRow(tr("Vertical infinity, %"), verticalSpin);
    form->addRow(infiniteModeCheck);
    form->addRow(applyButton, closeButton);
    connect(applyButton, &QPushButton::clicked, this, &InfiniteNodesDialog::onApplyClicked);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

void InfiniteNodesDialog::onApplyClicked()
{
    // The callback may run a long calculation. If events are processed meanwhile, the disabled
    // button keeps a second click from starting the callback again inside the first.
    // WireSmallDialogs also calls this method directly after the dialog has closed.
    applyButton->setEnabled(false);
    if (onApply)
        onApply();
    applyButton->setEnabled(true);
}

// Makes ten fields, of which the first eight have labels and the last two span the whole row.
// Texts are filled in and read back by the caller through Edit, and only typing in a field with a
// cell in kCells is reported at once through onMirror.
ProjectInfoDialog::ProjectInfoDialog(QWidget *parent) : QDialog(parent)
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
        // Object names count from 1 while the array counts from 0, so Edit[0] is named "Edit1" and
        // Edit[9] is named "Edit10".
        Edit[i] = edit(this, QStringLiteral("Edit%1").arg(i + 1));
        if (i < 8)
            form->addRow(tr(labels[i]), Edit[i]);
        else
            form->addRow(Edit[i]);
        // A column of -1 marks a field without a grid cell, which is then never connected.
        // Edit[4], the project dates, has {1, 3}, so typing there calls onMirror(1, 3, text),
        // while Edit[5], the coordinates, reports nothing.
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

// Reports the two values while they are being typed, through valuesTyped. OK and Cancel merely
// close the dialog, so undoing reported values after a Cancel is up to the caller.
MinMaxValuesDialog::MinMaxValuesDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("mmfrm"));
    setWindowTitle(tr("Set minmax values"));
    auto *form = new QFormLayout(this);
    minimumEdit = edit(this, QStringLiteral("Edit3"));
    maximumEdit = edit(this, QStringLiteral("Edit1"));
    form->addRow(tr("  Minimal value"), minimumEdit);
    form->addRow(tr("  Maximal value"), maximumEdit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // textEdited fires for the user's typing but not for setText, so a caller can prefill both
    // fields without setting off OnValuesChange.
    connect(minimumEdit, &QLineEdit::textEdited, this, &MinMaxValuesDialog::valuesTyped);
    connect(maximumEdit, &QLineEdit::textEdited, this, &MinMaxValuesDialog::valuesTyped);
}

// Runs at each keystroke in either field and parses both again. lowvalue and highvalue are stored
// even when the pair is not usable, but the callback is called only when both texts are valid and
// the low value does not exceed the high one. With 10 as the minimum, typing 25 as the maximum
// stays silent at "2" and reports at "25". Equal values are reported too.
void MinMaxValuesDialog::valuesTyped()
{
    const MinMaxRequest numbers; // real fields without bounds, no missing values
    const std::string low = minimumEdit->text().trimmed().toStdString();
    const std::string high = maximumEdit->text().trimmed().toStdString();
    lowvalue = StrToValue(low);
    highvalue = StrToValue(high);
    if (MinMaxFieldValid(numbers, low) && MinMaxFieldValid(numbers, high) && lowvalue <= highvalue
        && OnValuesChange)
        OnValuesChange(*this);
}

// Shows the formula as a label with the density field laid over its gap. The field is a child of
// the label and is placed by pixel measurements, not by a layout, so a change to the formula text
// must be repeated in the prefix measured for gapStart.
BouguerDensityDialog::BouguerDensityDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("bgfrm"));
    setWindowTitle(tr("Bouguer&Free air"));
    // The density edit stands in the gap of the formula, before its last factor h.
    const QString formula = QStringLiteral("Ga = Gm + 0.3086h-0.049           h");
    auto *label = new QLabel(formula, this);
    label->setObjectName(QStringLiteral("Label1"));
    densityEdit = edit(label, QStringLiteral("Edit1"), QStringLiteral("2500"));
    densityEdit->setToolTip(tr("Density (kg/m^3)"));
    const QFontMetrics fm(label->font());
    const int gapStart = fm.horizontalAdvance(QStringLiteral("Ga = Gm + 0.3086h-0.049 "));
    // Leaving off the last two characters, a space and the h, gives the x position where the gap
    // ends. The width set below is never less than that of five zeros, so a four-digit density
    // still fits if the gap comes out narrow in some font.
    const int gapEnd = fm.horizontalAdvance(formula.left(formula.size() - 2));
    const int height = densityEdit->sizeHint().height();
    // A label takes its size from its own text and ignores a child that is not in a layout.
    // Without this minimum the taller edit would be cut off at the label's lower edge.
    label->setMinimumHeight(height);
    densityEdit->setGeometry(gapStart, 0, std::max(gapEnd - gapStart, fm.horizontalAdvance(QStringLiteral("00000"))), height);
    applyButton = new QPushButton(tr("Apply"), this);
    applyButton->setObjectName(QStringLiteral("Button1"));
    auto *all = new QVBoxLayout(this);
    all->addWidget(label);
    all->addWidget(applyButton, 0, Qt::AlignRight);
    connect(applyButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Converts the typed kg/m^3 to the thousandfold unit, so 2500 gives 2.5. Text that parses as
// missing gives nullopt, which the caller has to tell apart from a density of zero.
std::optional<double> BouguerDensityDialog::density() const
{
    const double kgm3 = StrToValue(densityEdit->text().trimmed().toStdString());
    if (isMissing(kgm3))
        return std::nullopt;
    return kgm3 / 1000.0;
}

// The four columns have fixed roles that fill() and answers() rely on by index: 0 is the row
// number, 1 the title, 2 the position and 3 the check box for use.
StationPositionsWindow::StationPositionsWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("stefrm"));
    setWindowTitle(tr("Stations positions"));
    stationTable = new QTableWidget(0, 4, this);
    stationTable->setObjectName(QStringLiteral("AdvStringGrid1"));
    stationTable->setHorizontalHeaderLabels({QStringLiteral("#"), tr("title"), tr("pos"), tr("use")});
    stationTable->verticalHeader()->setVisible(false);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *all = new QVBoxLayout(this);
    all->addWidget(stationTable);
    all->addWidget(buttons);
}

// Replaces the former contents of the table. setRowCount drops surplus rows, and setItem takes
// ownership of each new item and deletes the one it replaces, so the same window can be filled
// again and again.
void StationPositionsWindow::fill(const std::vector<Station> &stations)
{
    stationTable->setRowCount(static_cast<int>(stations.size()));
    for (int i = 0; i < static_cast<int>(stations.size()); ++i) {
        const Station &s = stations[std::size_t(i)];
        // The position is turned into text with two decimals and answers() parses that text. A row
        // the user did not touch therefore returns the value as displayed, not the stored one with
        // its further digits.
        const QString texts[3] = {QString::number(i + 1), s.name,
                                  QString::fromStdString(ValueToStr(s.position, 2, true))};
        for (int c = 0; c < 4; ++c) {
            // There are only three texts for four columns. The test on c keeps the check box
            // column from reading past the end of the array.
            auto *item = new QTableWidgetItem(c < 3 ? texts[c] : QString());
            item->setTextAlignment(Qt::AlignCenter);
            if (c == 0)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c == 3) {
                // Every station starts as used, also when the window was filled before and boxes
                // were cleared then. The cell can be ticked but not typed into.
                item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
                item->setCheckState(Qt::Checked);
            }
            stationTable->setItem(i, c, item);
        }
    }
    // Each column as wide as its longest text, its header's included, and the table as wide as
    // its columns, so that no name or position is cut.
    stationTable->resizeColumnsToContents();
    // Starts with the frame on both sides and room for a vertical scroll bar, which would
    // otherwise cover part of the last column. The vertical header is hidden and needs no width.
    int width = 2 * stationTable->frameWidth()
        + stationTable->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, stationTable);
    for (int c = 0; c < stationTable->columnCount(); ++c)
        width += stationTable->columnWidth(c);
    // Long station names must not push the window off the screen, so the width stops at nine
    // tenths of the usable width: 1728 pixels of 1920. Beyond that the table scrolls.
    if (const QScreen *screen = this->screen())
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    stationTable->setMinimumWidth(width);
}

// Gives one answer for each row in row order, which is the only link back to the stations passed
// to fill(). A cell without an item counts as a missing position or as a station in use. An edited
// title is not returned.
std::vector<StationPositionsWindow::Answer> StationPositionsWindow::answers() const
{
    std::vector<Answer> out;
    for (int i = 0; i < stationTable->rowCount(); ++i) {
        const QTableWidgetItem *pos = stationTable->item(i, 2);
        const QTableWidgetItem *use = stationTable->item(i, 3);
        out.push_back({pos ? StrToValue(pos->text().trimmed().toStdString()) : kMissing,
                       !use || use->checkState() == Qt::Checked});
    }
    return out;
}

// Collects the ends of a synthetic line, its number of points and the fields to compute. Apply
// accepts the dialog without looking at the texts; they are parsed only when minimum() and
// maximum() are called.
SyntheticSurveyDialog::SyntheticSurveyDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ssurv"));
    setWindowTitle(tr("Synthetic survey"));
    auto *form = new QFormLayout(this);
    minimumEdit = edit(this, QStringLiteral("Edit1"), QStringLiteral("0"));
    maximumEdit = edit(this, QStringLiteral("Edit2"), QStringLiteral("300"));
    pointsSpin = new QSpinBox(this);
    pointsSpin->setObjectName(QStringLiteral("SpinEdit1"));
    pointsSpin->setRange(3, 5000);
    // The range has to be set before the value: a new QSpinBox ends at 99 and would clamp 299 to
    // that.
    pointsSpin->setValue(299);
    gravityCheck = new QCheckBox(tr("   Gravity"), this);
    gravityCheck->setObjectName(QStringLiteral("CheckBox2"));
    gravityCheck->setChecked(true);
    magneticCheck = new QCheckBox(tr("   Magnetic"), this);
    magneticCheck->setObjectName(QStringLiteral("CheckBox1"));
    magneticCheck->setChecked(true);
    applyButton = new QPushButton(tr("Apply"), this);
    applyButton->setObjectName(QStringLiteral("abcPicBtn1"));
    form->addRow(tr(" Line's minimum, m"), minimumEdit);
    form->addRow(tr(" Line's maximum, m"), maximumEdit);
    form->addRow(tr(" Points number"), pointsSpin);
    form->addRow(gravityCheck);
    form->addRow(magneticCheck);
    form->addRow(applyButton);
    connect(applyButton, &QPushButton::clicked, this, &QDialog::accept);
}

double SyntheticSurveyDialog::minimum() const
{
    return StrToValue(minimumEdit->text().trimmed().toStdString());
}

double SyntheticSurveyDialog::maximum() const
{
    return StrToValue(maximumEdit->text().trimmed().toStdString());
}

// The four fields are filled and read in the order left, top, right, bottom, which values() and
// AskRectangle share. Enter is kept for OnApplyRect, so accepting the dialog takes the OK button.
RectangleDialog::RectangleDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("rectfrm"));
    setWindowTitle(tr("Set rectangle"));
    auto *form = new QFormLayout(this);
    leftEdit = edit(this, QStringLiteral("Edit1"), QStringLiteral("0"));
    topEdit = edit(this, QStringLiteral("Edit2"), QStringLiteral("0"));
    rightEdit = edit(this, QStringLiteral("Edit3"), QStringLiteral("0"));
    bottomEdit = edit(this, QStringLiteral("Edit4"), QStringLiteral("0"));
    topographyCheck = new QCheckBox(tr("  Insert topography"), this);
    topographyCheck->setObjectName(QStringLiteral("CheckBox2"));
    transparentWhiteCheck = new QCheckBox(tr("Transparent white"), this);
    transparentWhiteCheck->setObjectName(QStringLiteral("CheckBox1"));
    // Created hidden but still laid out in the form, so code that needs the option can show it.
    transparentWhiteCheck->setVisible(false);
    form->addRow(tr("  Left"), leftEdit);
    form->addRow(tr("  Top"), topEdit);
    form->addRow(tr("  Right"), rightEdit);
    form->addRow(tr("  Bottom"), bottomEdit);
    form->addRow(topographyCheck);
    form->addRow(transparentWhiteCheck);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Enter belongs to OnApplyRect, not to a default button.
    for (QAbstractButton *b : buttons->buttons())
        if (auto *push = qobject_cast<QPushButton *>(b)) {
            // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one
            // would then take Enter as a click.
            push->setAutoDefault(false);
            push->setDefault(false);
        }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

// Parses the fields afresh at each call and does not judge them. A field that cannot be used shows
// up as a missing or non-finite entry at its own index.
std::array<double, 4> RectangleDialog::values() const
{
    std::array<double, 4> v {};
    const QLineEdit *edits[4] = {leftEdit, topEdit, rightEdit, bottomEdit};
    for (std::size_t i = 0; i < 4; ++i)
        v[i] = StrToValue(edits[i]->text().trimmed().toStdString());
    return v;
}

// Enter on the main keyboard or the keypad applies the rectangle and leaves the dialog open. The
// event is swallowed even when OnApplyRect is unset, because QDialog would otherwise press its
// default button. Other keys, such as Escape, keep their usual meaning.
void RectangleDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (OnApplyRect)
            OnApplyRect();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Asks for four numbers until each is present and finite, or returns nullopt when the user
// cancels. The order of the edges is not compared, so left may exceed right in the result. Title,
// field colours and the topography box are put back on both ways out, since other callers use the
// same dialog.
std::optional<std::array<double, 4>> AskRectangle(TMainForm &w, const std::array<double, 4> &prefill,
                                                  const QString &caption, bool withTopography,
                                                  int decimals)
{
    RectangleDialog &d = w.dialogs().get<RectangleDialog>();
    const QString title = d.windowTitle();
    if (!caption.isEmpty())
        d.setWindowTitle(caption);
    // The dialog keeps its own caption for its other callers.
    const auto keepTitle = qScopeGuard([&d, title] { d.setWindowTitle(title); });
    // Same order as prefill and RectangleDialog::values(), so that index i means the same edge in
    // all three.
    QLineEdit *edits[4] = {d.leftEdit, d.topEdit, d.rightEdit, d.bottomEdit};
    for (std::size_t i = 0; i < 4; ++i) {
        edits[i]->setText(QString::fromStdString(ValueToStr(prefill[i], decimals, true)));
        edits[i]->setStyleSheet({});
    }
    d.topographyCheck->setVisible(withTopography);
    for (;;) {
        // After a refused entry the loop runs the same dialog again, with the typed texts still in
        // place, so only the marked field needs correcting.
        if (d.exec() != QDialog::Accepted) {
            for (QLineEdit *e : edits)
                e->setStyleSheet({});
            d.topographyCheck->setVisible(true);
            return std::nullopt;
        }
        const std::array<double, 4> v = d.values();
        QLineEdit *bad = nullptr;
        // Clears the marks of the previous round and keeps the first unusable field. With both top
        // and right empty only top turns pink, and right follows in the next round if it is still
        // empty.
        for (std::size_t i = 0; i < 4; ++i) {
            edits[i]->setStyleSheet({});
            if (!bad && (isMissing(v[i]) || !std::isfinite(v[i])))
                bad = edits[i];
        }
        if (!bad) {
            d.topographyCheck->setVisible(true);
            return v;
        }
        bad->setStyleSheet(QStringLiteral("background-color: #ffc0c0"));
        bad->setFocus();
    }
}

// Has to run after the menus exist, since it dereferences them at once. The handlers keep
// references to the form and its menus and fetch their dialogs only when clicked.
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
        InfiniteNodesDialog &d = w.dialogs().get<InfiniteNodesDialog>();
        // Stays null without an active line. The index is checked at both ends because it may be
        // negative or lie past the last line.
        arofdoubleM *settings = s.activeline >= 0 && std::size_t(s.activeline) < s.lines.size()
            ? &s.lines[std::size_t(s.activeline)].linesettings
            : nullptr;
        d.infiniteModeCheck->setChecked(on);
        double horizontal = kMissing;
        // The stored distance is shown only when the mode is on and the line's settings reach that
        // far; otherwise the field starts from a missing value. Applying writes the field back, so
        // what is shown here is also what gets stored.
        if (on && settings && settings->size() > std::size_t(kSetHorizontalInfinity))
            horizontal = (*settings)[std::size_t(kSetHorizontalInfinity)];
        d.horizontalEdit->setText(QString::fromStdString(ValueToStr(horizontal, 0, true)));
        // The setting is a factor and the spin box holds percent, so 0.5 is shown as 50. Rounding
        // matters: 0.29 * 100.0 comes out just under 29 and a plain cast would show 28.
        d.verticalSpin->setValue(int(std::lround(state.vertinfinity * 100.0)));
        // Set anew at each opening. It looks up the active line again at each call instead of
        // keeping the settings pointer from above, which would dangle if the lines were
        // reallocated.
        d.onApply = [&w, &d, item] {
            MainWindowState &st = w.state();
            survey &sv = st.survdata;
            item->setChecked(d.infiniteModeCheck->isChecked());
            if (sv.activeline >= 0 && std::size_t(sv.activeline) < sv.lines.size()) {
                arofdoubleM &ls = sv.lines[std::size_t(sv.activeline)].linesettings;
                // A short settings array is extended before the write below, so the index is
                // valid. Entries already there keep their values and the new ones are missing.
                if (ls.size() < std::size_t(kLineSettingsFullCount))
                    ls.resize(kLineSettingsFullCount, kMissing);
                ls[std::size_t(kSetHorizontalInfinity)] =
                    StrToValue(d.horizontalEdit->text().trimmed().toStdString());
            }
            sv.infinitenodes = d.infiniteModeCheck->isChecked();
            st.vertinfinity = d.verticalSpin->value() / 100.0;
            // The forward matrix was computed with the old infinity, so it is marked dirty and
            // dropped. This must precede the trigger below, which runs the action's handlers
            // before it returns.
            st.forward.matrixdirty = true;
            st.forward.forwardmatrix.clear();
            if (st.dataloaded)
                if (QAction *forward = w.views().menus->action("SpeedButton6"))
                    forward->trigger();
        };
        // Apply followed by Close runs onApply twice, once for the button and once for the call
        // after exec(). That last call also keeps values changed since the last Apply.
        d.exec();
        // However it was closed, the values are applied.
        d.onApplyClicked();
    });

    menus.wire("Projectinformation1", [&w] {
        if (w.state().survdata.lines.empty())
            return;
        std::vector<QString> &info = w.data().prjinfo;
        // Older or empty information may hold fewer than ten texts. Growing it first makes the ten
        // indices below valid, and extra entries are left alone.
        if (info.size() < 10)
            info.resize(10);
        ProjectInfoDialog &d = w.dialogs().get<ProjectInfoDialog>();
        for (int i = 0; i < 10; ++i)
            d.Edit[i]->setText(info[std::size_t(i)]);
        // The result of exec() is ignored, so the texts are stored however the dialog was closed.
        d.exec();
        for (int i = 0; i < 10; ++i)
            info[std::size_t(i)] = d.Edit[i]->text();
    });
}

} // namespace kestrane
