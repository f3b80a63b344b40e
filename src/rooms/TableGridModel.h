// SPDX-License-Identifier: MIT
// A view of chosen fields of a MemTable for the grids of the windows: read-only, or edited in
// place when made with an encoder; optionally only the rows whose field equals a value. The
// table stays the owner's; after changing it the owner calls Reload. UI thread only.
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <optional>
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
    using Encoder = std::function<std::string(const QString&)>;

    TableGridModel(const MemTable& table, std::vector<Column> columns, Decoder decoder,
                   QObject* parent = nullptr);
    // Cells edited in the grid are written back to table through encoder.
    TableGridModel(MemTable& table, std::vector<Column> columns, Decoder decoder, Encoder encoder,
                   QObject* parent = nullptr);

    void Reload();
    // The table gained rows at its end, and nothing else changed, since the last Reload or
    // Appended: views insert only those rows instead of starting over.
    void Appended();
    // Shows only the rows whose field equals value (until ClearFilter); reloads.
    void SetFilter(std::string field, std::string value);
    void ClearFilter();
    // Row of the table shown in a grid row; -1 outside the grid.
    int TableRow(int gridRow) const;
    // Grid row that shows a table row; -1 when it is not shown.
    int GridRow(int tableRow) const;
    // Raw value of a cell: the field's bytes.
    const std::string& Value(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void Refilter();

    const MemTable& table_;
    MemTable* writable_ = nullptr;
    std::vector<Column> columns_;
    Decoder decoder_;
    Encoder encoder_;
    std::optional<std::pair<std::string, std::string>> filter_;
    std::vector<int> rows_;  // the table rows shown while filtered
    int shown_ = 0;          // unfiltered: the rows views know of
};

}  // namespace tarnix
