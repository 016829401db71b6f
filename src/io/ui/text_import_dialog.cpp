/*
 * Shows an imported table in a grid where the user tags columns with roles and units and marks the
 * first and last data row. The model holds the one ImportTable and checks each edit; the delegate
 * offers the model's own choices as drop-down lists and commits a pick at once. Loading replaces
 * the whole table, and the start and end buttons write their marks into it. The step stays in the
 * spin box until table() merges it into a copy, from which the output text is made.
 */
#include "io/ui/text_import_dialog.h"

#include <QBrush>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrane {

namespace {

// The length is passed along because a string_view need not end in a zero.
QString qtext(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Rows 0 and 1 of the data columns are edited through a drop-down list of their choices.
class ChoiceDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Returning null means that no editor opens, which is how data cells stay closed. The grid
    // must show the model directly: behind a proxy model the cast fails and no list would open.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const auto *model = qobject_cast<const ImportGridModel *>(index.model());
        const QStringList items = model ? model->choices(index) : QStringList();
        if (items.isEmpty())
            return nullptr;
        auto *box = new QComboBox(parent);
        box->addItems(items);
        // A choice takes effect at once, as the grid's drop-down lists did.
        connect(box, &QComboBox::activated, box, [this, box] {
            // Both signals are non-const members, while createEditor is const.
            auto *self = const_cast<ChoiceDelegate *>(this);
            // Commit before close: the view answers the first signal by calling setModelData,
            // which still needs the box. Since activated comes only from a user's pick, filling
            // the box in setEditorData commits nothing.
            Q_EMIT self->commitData(box);
            Q_EMIT self->closeEditor(box);
        });
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // A text that is not in the list gives -1, which becomes the first entry.
        box->setCurrentIndex(std::max(0, box->findText(index.data().toString())));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // The model checks the text again and may refuse it; the cell then keeps its old value.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }
};

} // namespace

ImportGridModel::ImportGridModel(QObject *parent) : QAbstractTableModel(parent) { }

int ImportGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_t.gridRowCount();
}

// Column 0 holds the labels and row numbers, so the grid has one column more than the table.
int ImportGridModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // An empty grid keeps its two blank data columns.
    return m_t.columnCount() == 0 && m_t.rows.empty() ? 3 : m_t.columnCount() + 1;
}

// Grid column c shows table column c - 1, while rows are passed on unshifted. Rows 0 and 1 hold
// roles and units, so the first data row is grid row 2 and is labelled 1.
QVariant ImportGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = index.row(), c = index.column();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (c == 0) {
            if (m_t.columnCount() == 0 && m_t.rows.empty())
                return r == 0 ? QStringLiteral("N") : QString();
            if (r == 0)
                return tr("Type");
            if (r == 1)
                return tr("Units");
            return QString::number(r - 1);
        }
        const int j = c - 1;
        // Reached by the blank columns of an empty grid, which have no role, unit or cell to look
        // up.
        if (j >= m_t.columnCount())
            return QString();
        if (r == 0)
            return qtext(m_t.roles[std::size_t(j)]);
        if (r == 1)
            return qtext(m_t.units[std::size_t(j)]);
        return qtext(m_t.cell(r, j));
    }
    if (role == Qt::BackgroundRole) {
        // Yellow is tested first, so a mark does not recolour the role and unit cells. If start
        // and end fall on one row, it shows the green of the start.
        if (r <= 1 && c > 0)
            return QBrush(Qt::yellow);
        if (r == m_t.startrow)
            return QBrush(Qt::green);
        if (r == m_t.endrow)
            return QBrush(Qt::red);
    }
    return {};
}

Qt::ItemFlags ImportGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Columns outside the table stop here, which keeps the index into the roles below in range.
    // setData and choices rely on this check too.
    if (!index.isValid() || index.column() == 0 || index.column() > m_t.columnCount())
        return f;
    const int j = index.column() - 1;
    // Units can be chosen only once the column has a real role, because the list of units depends
    // on it.
    const bool editable = index.row() == 0
        || (index.row() == 1 && ImportRoleOf(m_t.roles[std::size_t(j)]) > kRoleNone);
    return editable ? f | Qt::ItemIsEditable : f;
}

bool ImportGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int j = index.column() - 1;
    const std::string text = value.toString().toStdString();
    if (index.row() == 0) {
        // A negative result means that the text is not a known role; "None" is known and clears
        // the tag.
        if (ImportRoleOf(text) < 0)
            return false;
        m_t.setRole(j, text);
        // The unit row is refreshed as well, since a new role brings its own unit: choosing
        // "ProfPos" turns the cell below to "m".
        Q_EMIT dataChanged(this->index(0, index.column()), this->index(1, index.column()));
        return true;
    }
    // Only units of the column's present role are accepted, so the role has to be set before the
    // unit.
    const auto units = ImportUnitTexts(ImportRoleOf(m_t.roles[std::size_t(j)]));
    if (std::find(units.begin(), units.end(), text) == units.end())
        return false;
    m_t.units[std::size_t(j)] = text;
    Q_EMIT dataChanged(index, index);
    return true;
}

// Uses the same editable test as setData, so a list is offered exactly where an edit can be
// accepted.
QStringList ImportGridModel::choices(const QModelIndex &index) const
{
    QStringList out;
    if (!(flags(index) & Qt::ItemIsEditable))
        return out;
    if (index.row() == 0) {
        for (std::string_view r : ImportRoleTexts())
            out << qtext(r);
    } else {
        for (std::string_view u : ImportUnitTexts(ImportRoleOf(m_t.roles[std::size_t(index.column() - 1)])))
            out << qtext(u);
    }
    return out;
}

void ImportGridModel::setTable(ImportTable t)
{
    // A full reset, because the row and column counts may change. The view drops its current cell
    // with it, so until a new one is picked there is no current row.
    beginResetModel();
    m_t = std::move(t);
    endResetModel();
}

void ImportGridModel::setRows(int start, int end, int every)
{
    m_t.startrow = start;
    m_t.endrow = end;
    m_t.every = every;
    // The whole grid is announced, because the rows that lose a mark must be repainted as well as
    // those that gain one.
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

TextImportDialog::TextImportDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Texpdfrm"));
    setWindowTitle(tr("Import text data"));
    m_model = new ImportGridModel(this);
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("AdvStringGrid1"));
    grid->setModel(m_model);
    // The view does not take ownership of its delegate; the parent given here is what frees it.
    grid->setItemDelegate(new ChoiceDelegate(grid));
    grid->setToolTip(tr("Select column headers  in first row"));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // CurrentChanged opens a cell's list as soon as the cell becomes current, without a second
    // click.
    grid->setEditTriggers(QAbstractItemView::SelectedClicked
                                    | QAbstractItemView::DoubleClicked
                                    | QAbstractItemView::CurrentChanged);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);

    auto button = [this](const char *name, const QString &text, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        return b;
    };
    okButton = button("SpeedButton1", tr("OK"), tr("Import data"));
    startButton = button("SpeedButton2", tr("Start"), tr("Set start line of data"));
    endButton = button("SpeedButton3", tr("End"), tr("Set end line of data"));
    readEverySpin = new QSpinBox(this);
    readEverySpin->setObjectName(QStringLiteral("SpinEdit1"));
    // A step of 1 takes every row. With rows 4 to 5 marked, a step of 2 writes row 4 alone.
    readEverySpin->setRange(1, 20);
    readEverySpin->setValue(1);

    auto *bar = new QHBoxLayout;
    bar->addWidget(okButton);
    bar->addWidget(startButton);
    bar->addWidget(endButton);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(tr("Read every"), this));
    bar->addWidget(readEverySpin);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(grid);
    resize(720, 480);

    // A click on a data row selects the whole row; on the role and unit rows a single cell.
    connect(grid, &QTableView::pressed, this, [this](const QModelIndex &index) {
        const bool data = index.row() > 1;
        // The behaviour must change before selectRow, which does nothing in a single-selection
        // view that selects items.
        grid->setSelectionBehavior(data ? QAbstractItemView::SelectRows
                                                  : QAbstractItemView::SelectItems);
        if (data)
            grid->selectRow(index.row());
    });
    connect(okButton, &QToolButton::clicked, this, &QDialog::accept);
    connect(startButton, &QToolButton::clicked, this, &TextImportDialog::setStartRow);
    connect(endButton, &QToolButton::clicked, this, &TextImportDialog::setEndRow);
}

// The file is read into a separate table first, so on failure the grid keeps what it showed
// before.
Expected<void> TextImportDialog::LoadTextFile(const QString &file)
{
    Expected<ImportTable> t = LoadTextFileTable(file.toStdString());
    if (!t)
        return fail(t.error());
    m_model->setTable(std::move(*t));
    return {};
}

Expected<void> TextImportDialog::LoadSpreadsheet(const QString &file)
{
    Expected<ImportTable> t = LoadSpreadsheetTable(file.toStdString());
    if (!t)
        return fail(t.error());
    m_model->setTable(std::move(*t));
    return {};
}

// The model's own step does not follow the spin box, so whoever needs the chosen step must take
// the table from here.
ImportTable TextImportDialog::table() const
{
    ImportTable t = m_model->table();
    t.every = readEverySpin->value();
    return t;
}

// The column counts as in the grid, so data starts at 1. An unknown role is refused by the model
// and the call then has no effect.
void TextImportDialog::chooseRole(int column, const QString &role)
{
    m_model->setData(m_model->index(0, column), role, Qt::EditRole);
}

void TextImportDialog::chooseUnit(int column, const QString &unit)
{
    m_model->setData(m_model->index(1, column), unit, Qt::EditRole);
}

std::optional<std::string> TextImportDialog::WriteImportedData(int &utmzone) const
{
    const QModelIndex current = grid->currentIndex();
    // Without a current cell, the first data row, grid row 2, stands in for it.
    return ImportedDataText(table(), current.isValid() ? current.row() : 2, utmzone);
}

void TextImportDialog::setStartRow()
{
    // With no current cell the row is -1, so the test below also covers that case.
    const int row = grid->currentIndex().row();
    const ImportTable &t = m_model->table();
    if (row > 1)
        m_model->setRows(row, t.endrow, t.every);
}

void TextImportDialog::setEndRow()
{
    const int row = grid->currentIndex().row();
    const ImportTable &t = m_model->table();
    // The start mark and the step are handed back as they were, because setRows writes all three
    // values.
    if (row > 0)
        m_model->setRows(t.startrow, row, t.every);
}

} // namespace kestrane
