// SPDX-License-Identifier: MIT
#include "rooms/TableGridModel.h"

#include "storage/MemTable.h"

namespace tarnix {

// Read-only form: writable_ stays null, so flags never adds ItemIsEditable and setData refuses
// every edit. shown_ starts at the table's record count at construction, with no filter.
TableGridModel::TableGridModel(const MemTable& table, std::vector<Column> columns, Decoder decoder,
                               QObject* parent)
    : QAbstractTableModel(parent),
      table_(table),
      columns_(std::move(columns)),
      decoder_(std::move(decoder)),
      shown_(static_cast<int>(table_.RecordCount())) {}

TableGridModel::TableGridModel(MemTable& table, std::vector<Column> columns, Decoder decoder,
                               Encoder encoder, QObject* parent)
    : QAbstractTableModel(parent),
      table_(table),
      writable_(&table),
      columns_(std::move(columns)),
      decoder_(std::move(decoder)),
      encoder_(std::move(encoder)),
      shown_(static_cast<int>(table_.RecordCount())) {}

// The recount and refilter happen between begin and end of the reset, so rowCount (which reads
// rows_ or shown_) never changes while views still hold the old size.
void TableGridModel::Reload() {
    beginResetModel();
    shown_ = static_cast<int>(table_.RecordCount());
    Refilter();
    endResetModel();
}

// A filtered grid or a shrunken table falls back to a full Reload, because rows_ or the views'
// rows would be stale. Example: shown_ 10 and 13 records inserts grid rows 10 to 12, then shown_
// becomes 13.
void TableGridModel::Appended() {
    const int rows = static_cast<int>(table_.RecordCount());
    if (filter_ || rows < shown_) {
        Reload();
        return;
    }
    if (rows == shown_) return;
    beginInsertRows({}, shown_, rows - 1);
    shown_ = rows;
    endInsertRows();
}

void TableGridModel::SetFilter(std::string field, std::string value) {
    filter_.emplace(std::move(field), std::move(value));
    Reload();
}

void TableGridModel::ClearFilter() {
    filter_.reset();
    Reload();
}

// Scans every record, so the cost grows with the table; rows_ holds table rows in ascending order.
// An unknown filter field (FieldIndex below zero) leaves rows_ empty, and the filtered grid shows
// no rows.
void TableGridModel::Refilter() {
    rows_.clear();
    if (!filter_) return;
    const int field = table_.FieldIndex(filter_->first);
    const int count = static_cast<int>(table_.RecordCount());
    for (int row = 0; row < count; ++row)
        if (field >= 0 && table_.GetAt(row, field) == filter_->second) rows_.push_back(row);
}

// rowCount bounds the grid row, so a filtered index into rows_ stays in range.
int TableGridModel::TableRow(int gridRow) const {
    if (gridRow < 0 || gridRow >= rowCount()) return -1;
    return filter_ ? rows_[static_cast<std::size_t>(gridRow)] : gridRow;
}

// Unfiltered, the mapping is the identity within shown_. Filtered, it is a linear search of rows_
// that returns the first match.
int TableGridModel::GridRow(int tableRow) const {
    if (!filter_) return tableRow >= 0 && tableRow < rowCount() ? tableRow : -1;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i] == tableRow) return static_cast<int>(i);
    return -1;
}

// Out-of-range cells get a reference to a function-local static string, so the returned reference
// never dangles.
const std::string& TableGridModel::Value(int row, int column) const {
    static const std::string none;
    if (column < 0 || column >= columnCount()) return none;
    const int tableRow = TableRow(row);
    if (tableRow < 0) return none;
    return table_.GetAt(tableRow, columns_[static_cast<std::size_t>(column)].field);
}

int TableGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return filter_ ? static_cast<int>(rows_.size()) : shown_;
}

int TableGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TableGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return decoder_(Value(index.row(), index.column()));
}

// The grid row goes through TableRow and the column's field name is looked up again on each edit;
// the encoder gives the bytes to store. rows_ is not rebuilt here, so the row stays shown until
// the owner reloads.
bool TableGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!writable_ || !index.isValid() || role != Qt::EditRole) return false;
    const int tableRow = TableRow(index.row());
    const int field =
        writable_->FieldIndex(columns_[static_cast<std::size_t>(index.column())].field);
    if (tableRow < 0 || field < 0) return false;
    writable_->SetAt(tableRow, field, encoder_(value.toString()));
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TableGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (writable_ && index.isValid()) f |= Qt::ItemIsEditable;
    return f;
}

// Only horizontal sections have a caption and centred alignment; row headers get an empty QVariant
// for every role.
QVariant TableGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return columns_[static_cast<std::size_t>(section)].caption;
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

}  // namespace tarnix
