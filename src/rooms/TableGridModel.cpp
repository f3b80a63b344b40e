// SPDX-License-Identifier: MIT
#include "rooms/TableGridModel.h"

#include "storage/MemTable.h"

namespace tarnix {

TableGridModel::TableGridModel(const MemTable& table, std::vector<Column> columns, Decoder decoder,
                               QObject* parent)
    : QAbstractTableModel(parent),
      table_(table),
      columns_(std::move(columns)),
      decoder_(std::move(decoder)),
      shown_(static_cast<int>(table_.RecordCount())) {}

void TableGridModel::Reload() {
    beginResetModel();
    shown_ = static_cast<int>(table_.RecordCount());
    endResetModel();
}

void TableGridModel::Appended() {
    const int rows = static_cast<int>(table_.RecordCount());
    if (rows < shown_) {
        Reload();
        return;
    }
    if (rows == shown_) return;
    beginInsertRows({}, shown_, rows - 1);
    shown_ = rows;
    endInsertRows();
}

const std::string& TableGridModel::Value(int row, int column) const {
    static const std::string none;
    if (column < 0 || column >= columnCount()) return none;
    return table_.GetAt(row, columns_[static_cast<std::size_t>(column)].field);
}

int TableGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

int TableGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TableGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return decoder_(Value(index.row(), index.column()));
}

QVariant TableGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return columns_[static_cast<std::size_t>(section)].caption;
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

}  // namespace tarnix
