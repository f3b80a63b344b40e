// SPDX-License-Identifier: MIT
#include "storage/MemTable.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "protocol/Ascii.h"

namespace tarnix {

namespace {

// Returned by reference when there is no row or no such field, so Get and GetAt can hand back a
// reference that stays valid after the call.
const std::string kEmpty;

// is_transparent together with std::equal_to<> lets the index maps be searched with a string_view,
// as FirstMatch does, without building a std::string key.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(s);
    }
};

// Cuts by bytes, not characters: width 3 turns "abcdef" into "abc", and width 0 empties every
// value.
std::string_view Cut(std::string_view value, std::size_t width) {
    return value.size() > width ? value.substr(0, width) : value;
}

}  // namespace

// Rows carry a stable id so the hash indexes survive deletes and sorts without
// rehashing: an index maps a value to ids, pos_ maps an id to its display row.
struct MemTable::Impl {
    // id stays the same for the row's whole life, except when CompactIds renumbers every row.
    struct Row {
        std::uint32_t id;
        std::vector<std::string> values;
    };
    using Bucket = std::vector<std::uint32_t>;
    struct Index {
        // A position in fields, which is why SetFields drops every index when the positions may
        // change.
        int field;
        std::unordered_map<std::string, Bucket, TextHash, std::equal_to<>> map;
    };

    std::vector<MemField> fields;
    std::vector<Row> rows;
    // Grows by one per appended row, so its size is the number of ids handed out since the last
    // Clear, SetFields or compaction.
    std::vector<int> pos;  // by id; -1 for a deleted id
    std::vector<Index> indexes;
    int cursor = -1;
    bool eof = false;  // set by Next past the last row; the cursor stays on that row

    bool HasRow() const { return cursor >= 0 && cursor < static_cast<int>(rows.size()); }
    void MoveCursor(int row) {
        cursor = row;
        eof = false;
    }

    int FieldIndex(std::string_view name) const {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name == name) return static_cast<int>(i);
        }
        return -1;
    }

    Index* IndexOn(int field) {
        for (auto& index : indexes) {
            if (index.field == field) return &index;
        }
        return nullptr;
    }
    const Index* IndexOn(int field) const { return const_cast<Impl*>(this)->IndexOn(field); }

    static void RemoveId(Index& index, const std::string& value, std::uint32_t id) {
        auto it = index.map.find(value);
        if (it == index.map.end()) return;
        auto& ids = it->second;
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        // An emptied bucket is erased, so the map keeps only values that some live row holds.
        if (ids.empty()) index.map.erase(it);
    }

    void Renumber(std::size_t from) {
        // After an erase or a sort, every row from position from on may sit elsewhere; ids stay
        // the same, so the indexes need no change.
        for (std::size_t i = from; i < rows.size(); ++i) pos[rows[i].id] = static_cast<int>(i);
    }

    void RebuildIndex(Index& index) {
        index.map.clear();
        for (const auto& row : rows) index.map[row.values[index.field]].push_back(row.id);
    }

    // Ids only grow between clears; hand out fresh dense ids when the dead ones dominate.
    void CompactIds() {
        // Runs only once at least 1024 ids were handed out and they are at least twice the live
        // rows: 1024 ids with 400 rows compact to ids 0 to 399, 1024 ids with 600 rows do not.
        if (pos.size() < 1024 || pos.size() < rows.size() * 2) return;
        pos.assign(rows.size(), -1);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].id = static_cast<std::uint32_t>(i);
            pos[i] = static_cast<int>(i);
        }
        for (auto& index : indexes) RebuildIndex(index);
    }

    int FirstMatch(int field, std::string_view value) const {
        if (field < 0) return -1;
        if (const Index* index = IndexOn(field)) {
            auto it = index->map.find(value);
            if (it == index->map.end()) return -1;
            int best = -1;
            // After sorts a bucket's ids are not in row order, so the smallest display position
            // among them is taken as the first match.
            for (std::uint32_t id : it->second) {
                int p = pos[id];
                if (p >= 0 && (best < 0 || p < best)) best = p;
            }
            return best;
        }
        // Without an index the rows are scanned in display order, so the first hit is the first
        // match.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].values[field] == value) return static_cast<int>(i);
        }
        return -1;
    }

    void SetValue(int row, int field, std::string_view value) {
        if (row < 0 || row >= static_cast<int>(rows.size())) return;
        if (field < 0 || field >= static_cast<int>(fields.size())) return;
        Row& r = rows[row];
        // The value is cut before the comparison: setting "abcdef" on a width-3 field that holds
        // "abc" changes nothing and leaves the index alone.
        std::string cut(Cut(value, fields[field].width));
        if (r.values[field] == cut) return;
        if (Index* index = IndexOn(field)) {
            RemoveId(*index, r.values[field], r.id);
            // The id moves from the old value's bucket to the new one, keeping the index in step
            // with the row.
            index->map[cut].push_back(r.id);
        }
        r.values[field] = std::move(cut);
    }

    int AppendRow() {
        // Deleted ids are not reused until CompactIds or Clear, so pos.size() is the next unused
        // id.
        auto id = static_cast<std::uint32_t>(pos.size());
        rows.push_back(Row{id, std::vector<std::string>(fields.size())});
        int row = static_cast<int>(rows.size()) - 1;
        pos.push_back(row);
        // A new row's values are all empty, so its id joins the empty-string bucket of every
        // index.
        for (auto& index : indexes) index.map[std::string()].push_back(id);
        MoveCursor(row);
        return row;
    }
};

MemTable::MemTable() : d_(std::make_unique<Impl>()) {}

MemTable::MemTable(std::vector<MemField> fields) : d_(std::make_unique<Impl>()) {
    d_->fields = std::move(fields);
}

MemTable::MemTable(const MemTable& other) : d_(std::make_unique<Impl>(*other.d_)) {}

MemTable& MemTable::operator=(const MemTable& other) {
    // The copy is built before d_ is replaced, so a copy that throws leaves this table as it was.
    if (this != &other) d_ = std::make_unique<Impl>(*other.d_);
    return *this;
}

// A moved-from table stays usable (empty), so the move leaves a fresh Impl behind.
MemTable::MemTable(MemTable&& other) noexcept
    : d_(std::exchange(other.d_, std::make_unique<Impl>())) {}

MemTable& MemTable::operator=(MemTable&& other) noexcept {
    std::swap(d_, other.d_);
    return *this;
}

MemTable::~MemTable() = default;

void MemTable::SetFields(std::vector<MemField> fields) {
    d_->fields = std::move(fields);
    d_->rows.clear();
    d_->pos.clear();
    // Indexes name fields by position, so new field definitions make them meaningless.
    d_->indexes.clear();
    d_->MoveCursor(-1);
}

const std::vector<MemField>& MemTable::Fields() const { return d_->fields; }

int MemTable::FieldIndex(std::string_view name) const { return d_->FieldIndex(name); }

void MemTable::AddIndex(std::string_view field) {
    int f = d_->FieldIndex(field);
    // An unknown field, or a field that already has an index, is a no-op; otherwise the new index
    // is built from the rows already present.
    if (f < 0 || d_->IndexOn(f)) return;
    d_->indexes.push_back(Impl::Index{f, {}});
    d_->RebuildIndex(d_->indexes.back());
}

std::vector<std::string> MemTable::IndexedFields() const {
    std::vector<std::string> names;
    for (const auto& index : d_->indexes) names.push_back(d_->fields[index.field].name);
    return names;
}

std::size_t MemTable::RecordCount() const { return d_->rows.size(); }

bool MemTable::Empty() const { return d_->rows.empty(); }

int MemTable::RecNo() const { return d_->cursor; }

bool MemTable::MoveTo(int row) {
    if (row < 0 || row >= static_cast<int>(d_->rows.size())) return false;
    d_->MoveCursor(row);
    return true;
}

void MemTable::First() { d_->MoveCursor(d_->rows.empty() ? -1 : 0); }

void MemTable::Last() { d_->MoveCursor(static_cast<int>(d_->rows.size()) - 1); }

bool MemTable::Next() {
    // With no current row, eof is left unset; Eof is true anyway because there is no row.
    if (!d_->HasRow()) return false;
    if (d_->cursor + 1 >= static_cast<int>(d_->rows.size())) {
        // Stepping past the last row ends a First()/Eof()/Next() walk.
        d_->eof = true;
        return false;
    }
    d_->MoveCursor(d_->cursor + 1);
    return true;
}

bool MemTable::Eof() const { return !d_->HasRow() || d_->eof; }

bool MemTable::Locate(std::string_view field, std::string_view value) {
    int row = Find(field, value);
    if (row < 0) return false;
    d_->MoveCursor(row);
    return true;
}

int MemTable::Find(std::string_view field, std::string_view value) const {
    return d_->FirstMatch(d_->FieldIndex(field), value);
}

int MemTable::Append() { return d_->AppendRow(); }

int MemTable::AppendValues(std::initializer_list<std::string_view> values) {
    int row = d_->AppendRow();
    int f = 0;
    // Values past the last field are dropped by SetValue's range check; each value is cut and
    // indexed like a Set.
    for (std::string_view v : values) d_->SetValue(row, f++, v);
    return row;
}

void MemTable::Delete() {
    Impl& d = *d_;
    int row = d.cursor;
    if (row < 0 || row >= static_cast<int>(d.rows.size())) return;
    Impl::Row& r = d.rows[row];
    // The indexes and pos are updated while r still refers to the deleted row; after the erase
    // that slot holds the next row.
    for (auto& index : d.indexes) Impl::RemoveId(index, r.values[index.field], r.id);
    d.pos[r.id] = -1;
    d.rows.erase(d.rows.begin() + row);
    d.Renumber(static_cast<std::size_t>(row));
    // Deleting the last row moves the cursor to the new last row; deleting the only row leaves it
    // at -1.
    d.MoveCursor(std::min(row, static_cast<int>(d.rows.size()) - 1));
    d.CompactIds();
}

void MemTable::Clear() {
    d_->rows.clear();
    // pos is emptied, so ids start again at 0; the indexes stay defined but hold no entries.
    d_->pos.clear();
    for (auto& index : d_->indexes) index.map.clear();
    d_->MoveCursor(-1);
}

const std::string& MemTable::Get(std::string_view field) const {
    if (!d_->HasRow()) return kEmpty;
    return GetAt(d_->cursor, d_->FieldIndex(field));
}

void MemTable::Set(std::string_view field, std::string_view value) {
    if (!d_->HasRow()) return;
    d_->SetValue(d_->cursor, d_->FieldIndex(field), value);
}

const std::string& MemTable::GetAt(int row, std::string_view field) const {
    return GetAt(row, d_->FieldIndex(field));
}

const std::string& MemTable::GetAt(int row, int fieldIndex) const {
    if (row < 0 || row >= static_cast<int>(d_->rows.size())) return kEmpty;
    if (fieldIndex < 0 || fieldIndex >= static_cast<int>(d_->fields.size())) return kEmpty;
    return d_->rows[row].values[fieldIndex];
}

void MemTable::SetAt(int row, int fieldIndex, std::string_view value) {
    d_->SetValue(row, fieldIndex, value);
}

void MemTable::Sort(std::string_view field, bool descending) { Sort(field, descending, false); }

void MemTable::Sort(std::string_view field, bool descending, bool ignoreCase) {
    Impl& d = *d_;
    int f = d.FieldIndex(field);
    if (f >= 0) {
        // Bytes compare as unsigned char, which is the byte order asked for.
        auto less = [ignoreCase](const std::string& a, const std::string& b) {
            if (!ignoreCase) return a < b;
            return LessNoCase(a, b);
        };
        // stable_sort keeps equal rows in their previous order; descending swaps the arguments, so
        // equal rows keep that order in both directions.
        std::stable_sort(d.rows.begin(), d.rows.end(), [&](const Impl::Row& a, const Impl::Row& b) {
            return descending ? less(b.values[f], a.values[f]) : less(a.values[f], b.values[f]);
        });
        // Rows moved but kept their ids, so only pos is renewed and the indexes stay valid.
        d.Renumber(0);
    }
    // The cursor goes to row 0 even when the field is unknown and nothing was sorted.
    d.MoveCursor(d.rows.empty() ? -1 : 0);
}

}  // namespace tarnix
