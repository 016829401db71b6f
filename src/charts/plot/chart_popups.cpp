// The chart's settings-click menus and the editors they open.

#include "charts/plot/chart.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

#include "charts/plot/axis_editor.h"
#include "charts/plot/series_editor.h"
#include "charts/plot/series_points.h"
#include "charts/plot/title_editor.h"
#include "charts/settings_text.h"
#include "charts/translated_error.h"

namespace kestrane::plot {

namespace {

// Menu captions in English and Russian.
struct Caption {
    const char *english;
    const char *russian;
};

constexpr Caption kOptions{"Options", "Опции"};
constexpr Caption kDefault{"Default", "По умолчанию"};
constexpr Caption kFixRange{"Fix range", "Фиксировать"};
constexpr Caption kSave{"Save", "Сохранить"};
constexpr Caption kToClipboard{"to clipboard", "в буфер"};

// Index 1 picks the Russian text and every other value the English one. The literals are read as
// UTF-8, which the Cyrillic captions need.
QString captionText(const Caption &c, int languageIndex)
{
    return QString::fromUtf8(languageIndex == 1 ? c.russian : c.english);
}

} // namespace

namespace {

// At most one menu lives in a slot: one that is still there is hidden and queued for deletion
// before the new one takes its place. The slot is a QPointer, so it turns null by itself once its
// menu is destroyed, and the test below never sees a dangling pointer.
QMenu *newPopup(QWidget *owner, QPointer<QMenu> &slot, const char *name)
{
    if (slot) {
        slot->hide();
        slot->deleteLater();
    }
    auto *m = new QMenu(owner);
    m->setObjectName(QLatin1String(name));
    // Deleted once closed; a command chosen from it has run by then.
    QObject::connect(m, &QMenu::aboutToHide, m, &QObject::deleteLater);
    slot = m;
    return m;
}

// The menu is the context object of the connection, so the command is dropped together with the
// menu.
template <typename F>
void addItem(QMenu *m, const Caption &c, int languageIndex, F &&command)
{
    QAction *a = m->addAction(captionText(c, languageIndex));
    QObject::connect(a, &QAction::triggered, m, std::forward<F>(command));
}

} // namespace

// popup() returns before a command is chosen, so the commands capture the axis by address and run
// later; the axis has to outlive the menu.
void Chart::openAxisMenu(Axis &axis, const QPoint &globalPos)
{
    QMenu *m = newPopup(this, m_popup, "axisMenu");
    Axis *a = &axis;
    addItem(m, kOptions, LanguageIndex, [this, a] {
        // The callback lays the chart out and repaints it when the editor calls it;
        // axisCommandDone then runs once the edit call has returned.
        EditChartAxis(m_data, *a, window(), [this] {
            relayout();
            update();
        });
        axisCommandDone(*a);
    });
    addItem(m, kDefault, LanguageIndex, [this, a] {
        // A text that stops at a bad item keeps what it applied before it.
        (void)StrToAxis(*a, a->DefaultText, true);
        axisCommandDone(*a);
    });
    addItem(m, kFixRange, LanguageIndex, [this, a] {
        a->setAutomatic(false);
        axisCommandDone(*a);
    });
    m->popup(globalPos);
}

// Each command passes the stored pointer to isOwnSeries before dereferencing it. A new command
// needs the same test as its first step.
void Chart::openSeriesMenu(Series &series, const QPoint &globalPos)
{
    QMenu *m = newPopup(this, m_popup, "seriesMenu");
    Series *s = &series;
    // The menu does not block: a series removed before a command is chosen is left alone.
    addItem(m, kOptions, LanguageIndex, [this, s] {
        if (!isOwnSeries(s))
            return;
        editSeries(*s);
        seriesCommandDone(*s);
    });
    addItem(m, kDefault, LanguageIndex, [this, s] {
        if (!isOwnSeries(s))
            return;
        (void)StrToSeries(s, s->DefaultText);
        seriesCommandDone(*s);
    });
    addItem(m, kSave, LanguageIndex, [this, s] {
        if (!isOwnSeries(s))
            return;
        saveSeriesWithDialog(*s);
        seriesCommandDone(*s);
    });
    addItem(m, kToClipboard, LanguageIndex, [this, s] {
        if (!isOwnSeries(s))
            return;
        copySeriesPoints(*s);
        seriesCommandDone(*s);
    });
    m->popup(globalPos);
}

// Common end of the axis commands. The signal goes last, after the layout and the repaint request.
void Chart::axisCommandDone(Axis &axis)
{
    m_panning = false;
    relayout();
    update();
    Q_EMIT axisMenuDone(&axis);
}

// Counterpart of axisCommandDone for series. It also runs after a cancelled save dialog, since
// saveSeriesWithDialog reports nothing back.
void Chart::seriesCommandDone(Series &series)
{
    m_panning = false;
    relayout();
    update();
    Q_EMIT seriesMenuDone(&series);
}

// exec() blocks until the editor closes, so the editor can live on the stack and its callback can
// capture this.
void Chart::editSeries(Series &series)
{
    SeriesEditor editor(series, this);
    editor.changed = [this] {
        relayout();
        update();
    };
    editor.exec();
}

void Chart::editTitle()
{
    TitleEditor editor(m_data.title, this);
    editor.changed = [this] {
        relayout();
        update();
    };
    editor.exec();
}

// Takes the same displayed points as copySeriesPoints, and returns a failure to the caller instead
// of showing it.
Expected<void> Chart::saveSeriesPoints(const Series &series, const QString &fileName) const
{
    const DisplayedPoints p = DisplayedSeriesPoints(m_data, series);
    return SaveSeriesPoints(fileName, p.x, p.y);
}

void Chart::copySeriesPoints(const Series &series) const
{
    const DisplayedPoints p = DisplayedSeriesPoints(m_data, series);
    CopyXYToClipboard(p.x, p.y);
}

void Chart::saveSeriesWithDialog(Series &series)
{
    QString name = QFileDialog::getSaveFileName(this, captionText(kSave, LanguageIndex), QString(),
                                                tr("Text files (*.txt)"));
    // A cancelled dialog gives an empty name.
    if (name.isEmpty())
        return;
    // The name always ends in ".txt", in place of any other extension.
    const QString suffix = QFileInfo(name).suffix();
    // The extra one is the dot: "data.csv" has the suffix "csv", loses four characters and becomes
    // "data.txt". Only the part after the last dot goes, so "run.1.csv" becomes "run.1.txt".
    if (!suffix.isEmpty())
        name.chop(suffix.size() + 1);
    name += QStringLiteral(".txt");
    if (const auto r = saveSeriesPoints(series, name); !r)
        QMessageBox::critical(this, window()->windowTitle(), TranslatedError(r.error()));
}

} // namespace kestrane::plot
