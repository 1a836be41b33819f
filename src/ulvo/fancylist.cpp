/*
 * Builds a report list on a table widget whose column 0 holds each row's label item. That item
 * also carries the check box, the caller's number and the check and text last known, each under
 * its own data role. The methods that change rows raise a shared counter while they work, and
 * ItemChanged ignores what happens under it. Other changes to a label are compared with the known
 * values and passed to the virtual handlers. Cells are coloured by a delegate that asks the list
 * as it draws.
 */
#include "ulvo/fancylist.h"

#include "ulvo/clipboard.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// What a label item last showed, so a change can be told apart from others.
constexpr int kKnownCheckRole = Qt::UserRole + 1;
// Both roles lie above Qt::UserRole, which holds the caller's number, so the three values don't
// overwrite each other.
constexpr int kKnownTextRole = Qt::UserRole + 2;

// Asks the list for each cell's colours and font as it is drawn.
class CustomDrawDelegate : public QStyledItemDelegate {
public:
    explicit CustomDrawDelegate(FancyList* list) : QStyledItemDelegate(list), m_list(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The standard colours and font go in as starting values, so an override needs to set just
        // the ones it wants different. When it answers false, the copies are dropped and the cell
        // keeps its standard look.
        QColor text = option->palette.color(QPalette::Text);
        QColor background = option->palette.color(QPalette::Base);
        QFont font = option->font;
        if (!m_list->GetItemCustomDrawSpecs(index.row(), index.column(), text, background, font))
            return;
        option->palette.setColor(QPalette::Text, text);
        // A selected row is drawn with the highlighted text colour, so without this the cell's own
        // colour would vanish on selection.
        option->palette.setColor(QPalette::HighlightedText, text);
        option->backgroundBrush = background;
        option->font = font;
    }

private:
    FancyList* m_list;
};

// Marks changes made by code for as long as it lives.
class CodeChange {
public:
    // A count rather than a flag lets one mark live inside another: when the inner one ends, 2
    // becomes 1 and changes still count as made by code.
    explicit CodeChange(int& depth) : m_depth(depth) { ++m_depth; }
    ~CodeChange() { --m_depth; }
    CodeChange(const CodeChange&) = delete;
    CodeChange& operator=(const CodeChange&) = delete;

private:
    int& m_depth;
};

} // namespace

FancyList::FancyList(QWidget* parent) : QTableWidget(parent) {
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setShowGrid(false);
    setWordWrap(false);
    setItemDelegate(new CustomDrawDelegate(this));
    connect(this, &QTableWidget::itemChanged, this, &FancyList::ItemChanged);
}

// The grid, check box and heading bits act at once; "0x135" holds all three (0x1, 0x4 and 0x10).
// The whole value is kept, as LabelFlags and InsertItem read it for rows added later.
void FancyList::SetExtendedStyle(DWORD style) {
    m_extendedStyle = style;
    setShowGrid(style & kGridLines);
    horizontalHeader()->setSectionsMovable(style & kHeaderDragDrop);
    const CodeChange change(m_updatingFromCode);
    for (int row = 0; row < rowCount(); ++row) {
        QTableWidgetItem* label = LabelItem(row);
        if (!label)
            continue;
        // Read before the state is written again below, so rows already ticked stay ticked when
        // another bit of the style changes.
        const bool checked = label->checkState() == Qt::Checked;
        label->setFlags(LabelFlags());
        if (style & kCheckBoxes)
            label->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        else
            label->setData(Qt::CheckStateRole, QVariant());
    }
}

void FancyList::SetLabelEditing(bool enable) {
    m_labelEditing = enable;
    const CodeChange change(m_updatingFromCode);
    for (int row = 0; row < rowCount(); ++row) {
        if (QTableWidgetItem* label = LabelItem(row))
            label->setFlags(LabelFlags());
    }
}

// Old and new rows both get their flags here, so a row added after a style change behaves like
// those before it.
Qt::ItemFlags FancyList::LabelFlags() const {
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_extendedStyle & kCheckBoxes)
        flags |= Qt::ItemIsUserCheckable;
    if (m_labelEditing)
        flags |= Qt::ItemIsEditable;
    return flags;
}

int FancyList::InsertColumn(int column, const QString& heading, Qt::Alignment alignment,
                            int width) {
    // With three columns, -2 becomes 0 and 9 becomes 3, which adds the column at the end.
    const int at = std::clamp(column, 0, columnCount());
    insertColumn(at);
    auto* header = new QTableWidgetItem(heading);
    header->setTextAlignment(alignment | Qt::AlignVCenter);
    setHorizontalHeaderItem(at, header);
    // Kept in step with the table's columns, because cells made later look up their alignment by
    // column number.
    m_alignments.insert(at, alignment);
    if (width >= 0)
        setColumnWidth(at, width);
    return at;
}

int FancyList::InsertItem(int row, const QString& label) {
    if (row < 0 || columnCount() == 0)
        return -1;
    const int at = std::min(row, rowCount());
    const CodeChange change(m_updatingFromCode);
    insertRow(at);
    auto* item = new QTableWidgetItem(label);
    // The item is completed before setItem hands it to the table, which then owns it. Its known
    // values match what it shows, so the operator's first edit is compared with the right start.
    item->setFlags(LabelFlags());
    item->setTextAlignment(m_alignments.value(0) | Qt::AlignVCenter);
    if (m_extendedStyle & kCheckBoxes)
        item->setCheckState(Qt::Unchecked);
    item->setData(kKnownCheckRole, false);
    item->setData(kKnownTextRole, label);
    setItem(at, 0, item);
    return at;
}

bool FancyList::DeleteItem(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    const CodeChange change(m_updatingFromCode);
    removeRow(row);
    return true;
}

void FancyList::DeleteAllItems() {
    const CodeChange change(m_updatingFromCode);
    setRowCount(0);
}

QTableWidgetItem* FancyList::LabelItem(int row) const {
    return row >= 0 && row < rowCount() ? item(row, 0) : nullptr;
}

// Cells beyond the label are made when they first get a text, selectable but not editable. A new
// text for the label is also noted as known, or the operator's next tick would look like a label
// edit too.
bool FancyList::SetItemText(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return false;
    const CodeChange change(m_updatingFromCode);
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        cell->setTextAlignment(m_alignments.value(column) | Qt::AlignVCenter);
        setItem(row, column, cell);
    }
    cell->setText(text);
    if (column == 0)
        cell->setData(kKnownTextRole, text);
    return true;
}

QString FancyList::GetItemText(int row, int column) const {
    const QTableWidgetItem* cell =
        row >= 0 && row < rowCount() && column >= 0 && column < columnCount() ? item(row, column)
                                                                              : nullptr;
    return cell ? cell->text() : QString();
}

bool FancyList::SetItemData(int row, qintptr data) {
    QTableWidgetItem* label = LabelItem(row);
    if (!label)
        return false;
    const CodeChange change(m_updatingFromCode);
    // Storing the number also raises itemChanged, hence the mark around it.
    label->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
    return true;
}

qintptr FancyList::GetItemData(int row) const {
    const QTableWidgetItem* label = LabelItem(row);
    return label ? static_cast<qintptr>(label->data(Qt::UserRole).toLongLong()) : 0;
}

// Answers false without the check box style, since setting a state would make a box appear in the
// row.
bool FancyList::SetCheck(int row, bool checked) {
    QTableWidgetItem* label = LabelItem(row);
    if (!label || !(m_extendedStyle & kCheckBoxes))
        return false;
    const CodeChange change(m_updatingFromCode);
    label->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    label->setData(kKnownCheckRole, checked);
    return true;
}

bool FancyList::GetCheck(int row) const {
    const QTableWidgetItem* label = LabelItem(row);
    return label && label->checkState() == Qt::Checked;
}

// Calls don't nest: one call with true resumes drawing, however many with false came before.
void FancyList::SetRedraw(bool redraw) {
    setUpdatesEnabled(redraw);
    if (redraw)
        viewport()->update();
}

QList<int> FancyList::GetSelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model gives the rows in no promised order; sorting them puts copied lines in
    // the list's order and makes the first entry the topmost row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int FancyList::GetSingleSelection() const {
    const QList<int> rows = GetSelectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

bool FancyList::CopySelectionsToClipboard(bool withHeadings) {
    const QList<int> rows = GetSelectedRows();
    if (rows.isEmpty())
        return false;
    QStringList lines;
    if (withHeadings) {
        QStringList headings;
        // Columns run by their index here and in the rows below, so headings and cells stay
        // matched even after the operator has dragged a heading elsewhere.
        for (int column = 0; column < columnCount(); ++column) {
            const QTableWidgetItem* header = horizontalHeaderItem(column);
            headings.append(header ? header->text() : QString());
        }
        lines.append(headings.join(QLatin1Char('\t')));
    }
    for (const int row : rows) {
        QStringList cells;
        for (int column = 0; column < columnCount(); ++column)
            cells.append(GetItemText(row, column));
        lines.append(cells.join(QLatin1Char('\t')));
    }
    return CopyToClipboard(lines.join(QLatin1Char('\n')));
}

void FancyList::OnCheckChange(int, bool) {}

void FancyList::OnLabelEdited(int, const QString&) {}

bool FancyList::GetItemCustomDrawSpecs(int, int, QColor&, QColor&, QFont&) {
    return false;
}

// Qt raises one signal for a change to any of an item's data, so the known values tell what
// happened. After a tick the state is true against a known false while the text still matches, so
// OnCheckChange alone is called.
void FancyList::ItemChanged(QTableWidgetItem* changed) {
    if (m_updatingFromCode || !changed || changed->column() != 0)
        return;
    const int row = changed->row();
    const bool checked = changed->checkState() == Qt::Checked;
    const QString text = changed->text();
    const bool checkChanged =
        (m_extendedStyle & kCheckBoxes) && checked != changed->data(kKnownCheckRole).toBool();
    const bool textChanged = text != changed->data(kKnownTextRole).toString();
    {
        // Writing the known values raises the same signal again; the mark stops that from coming
        // back in here. The block ends the mark before the handlers run.
        const CodeChange change(m_updatingFromCode);
        changed->setData(kKnownCheckRole, checked);
        changed->setData(kKnownTextRole, text);
    }
    // From here on only the copies of row, state and text are used, not the item, so a handler may
    // delete the row.
    if (checkChanged)
        OnCheckChange(row, checked);
    // A subclass may refill the list on a new label; the editor that made the
    // change must be closed first.
    if (textChanged)
        QMetaObject::invokeMethod(
            this, [this, row, text] { OnLabelEdited(row, text); }, Qt::QueuedConnection);
}

// With a frame of 1, a scroll bar of 17 and columns of 100 and 80, the width is 2 + 17 + 180 =
// 199. Hidden columns add nothing, and a larger minimum set earlier is kept.
void FancyList::WidenToColumns() {
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    if (verticalHeader()->isVisible())
        width += verticalHeader()->sizeHint().width();
    for (int column = 0; column < columnCount(); ++column)
        if (!isColumnHidden(column))
            width += columnWidth(column);
    setMinimumWidth(std::max(minimumWidth(), width));
}
