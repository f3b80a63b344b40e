// SPDX-License-Identifier: MIT
// A read-only view of chosen fields of a MemTable for the directory windows' grids. The
// table stays the owner's; after changing it the owner calls Reload. UI thread only.
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <string>
#include <vector>

namespace tarnix {

class MemTable;

class TableGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Column {
        std::string field;
        QString caption;
    };
    using Decoder = std::function<QString(const std::string&)>;

    TableGridModel(const MemTable& table, std::vector<Column> columns, Decoder decoder,
                   QObject* parent = nullptr);

    void Reload();
    // The table gained rows at its end, and nothing else changed, since the last Reload or
    // Appended: views insert only those rows instead of starting over.
    void Appended();
    // Raw value of a cell: the field's bytes.
    const std::string& Value(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const MemTable& table_;
    std::vector<Column> columns_;
    Decoder decoder_;
    int shown_ = 0;  // the rows views know of
};

}  // namespace tarnix
