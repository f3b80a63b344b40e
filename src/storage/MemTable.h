// SPDX-License-Identifier: MIT
// String-only memory table with fixed-width named fields and a current row, the
// record set behind every table of the core data module and the table files.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnix {

struct MemField {
    std::string name;
    std::size_t width;  // declared size in characters; longer values are cut to it
};

class MemTable {
public:
    MemTable();
    explicit MemTable(std::vector<MemField> fields);
    MemTable(const MemTable&);
    MemTable& operator=(const MemTable&);
    MemTable(MemTable&&) noexcept;
    MemTable& operator=(MemTable&&) noexcept;
    ~MemTable();

    // Replaces the field definitions; removes every row and every index.
    void SetFields(std::vector<MemField> fields);
    const std::vector<MemField>& Fields() const;
    int FieldIndex(std::string_view name) const;  // -1 when there is no such field

    // Keeps a hash index on one field so Locate on it is constant time on average.
    void AddIndex(std::string_view field);
    // Names of the fields that have an index.
    std::vector<std::string> IndexedFields() const;

    std::size_t RecordCount() const;
    bool Empty() const;

    // Cursor: -1 when the table is empty.
    int RecNo() const;
    bool MoveTo(int row);  // false (cursor unchanged) when out of range
    void First();
    void Last();
    bool Next();  // false at the end
    // True when there is no row, or after Next() tried to pass the last row (the
    // cursor then stays on that row).
    bool Eof() const;

    // Moves the cursor to the first row whose field equals value; false (cursor
    // unchanged) when none does or the field does not exist.
    bool Locate(std::string_view field, std::string_view value);
    // Row of the first match without moving the cursor; -1 when none.
    int Find(std::string_view field, std::string_view value) const;

    // Appends an empty row and makes it current; returns its row number.
    int Append();
    // Appends a row with values given in field order (missing ones empty).
    int AppendValues(std::initializer_list<std::string_view> values);
    // Deletes the current row; the cursor stays at the same position (or the new last row).
    void Delete();
    // Removes every row, keeping the fields.
    void Clear();

    // Values of the current row (empty when no row or no such field). A returned
    // reference stays valid until the table is next changed.
    const std::string& Get(std::string_view field) const;
    void Set(std::string_view field, std::string_view value);
    // Values of any row.
    const std::string& GetAt(int row, std::string_view field) const;
    const std::string& GetAt(int row, int fieldIndex) const;
    void SetAt(int row, int fieldIndex, std::string_view value);

    // Stable sort of the rows by one field (byte order); the cursor moves to row 0.
    void Sort(std::string_view field, bool descending = false);
    // The same with ASCII letters compared without regard to case when ignoreCase.
    void Sort(std::string_view field, bool descending, bool ignoreCase);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace tarnix
