/*
 * Wraps the mdbtools reader: a connection owns the open file handle and its table catalogue. Each
 * table binds one buffer per column to the reader and turns every fetched row into a record of
 * typed fields. A table must be opened after its connection and closed before it, because it reads
 * through the connection's handle. Next walks the rows in order until the reader reports no more.
 */
#include "configuration_suite/database/AccessDatabase.h"

// The library's header needs glib's declarations first.
#include <glib.h>
#include <mdbtools.h>

#include <charconv>
#include <utility>

namespace {

// Texts longer than the target's TEXT columns cannot arrive anyway.
constexpr size_t kBindSize = 65536;

template <typename T>
std::string ShortestText(T value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Maps the reader's column types onto the field kinds; yes/no and byte columns count as integers.
TAccessFieldType FieldType(int columnType) {
    switch (columnType) {
        case MDB_BOOL:
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT:
            return TAccessFieldType::Integer;
        case MDB_FLOAT:
        case MDB_DOUBLE:
            return TAccessFieldType::Float;
        case MDB_DATETIME:
            return TAccessFieldType::DateTime;
        case MDB_TEXT:
        case MDB_MEMO:
            return TAccessFieldType::Text;
        default:
            return TAccessFieldType::Other;
    }
}

}  // namespace

struct TAccessConnection::THandle {
    MdbHandle* Mdb;
};

TAccessConnection::TAccessConnection() = default;

TAccessConnection::~TAccessConnection() { Close(); }

bool TAccessConnection::Open(const std::string& fileName) {
    // Reopening first closes any file still open and drops the errors of an earlier attempt.
    Close();
    Errors.clear();
    MdbHandle* mdb = mdb_open(fileName.c_str(), MDB_NOFLAGS);
    if (mdb == nullptr) {
        Errors.push_back("Cannot open " + fileName + " as an Access database");
        return false;
    }
    // Without the table catalogue no table can be found, so the file is closed again and the
    // connection stays closed.
    if (mdb_read_catalog(mdb, MDB_TABLE) == nullptr) {
        mdb_close(mdb);
        Errors.push_back("Cannot read the tables of " + fileName);
        return false;
    }
    // Each bound column receives up to kBindSize bytes; yes/no values come as numbers, so they
    // import as integers.
    mdb_set_bind_size(mdb, kBindSize);
    mdb_set_boolean_fmt_numbers(mdb);
    Handle = new THandle{mdb};
    return true;
}

void TAccessConnection::Close() {
    if (Handle == nullptr) return;
    mdb_close(Handle->Mdb);
    delete Handle;
    Handle = nullptr;
}

std::vector<std::string> TAccessConnection::GetTableNames() const {
    std::vector<std::string> names;
    if (Handle == nullptr) return names;
    // The catalogue read in Open lists every object; only the entries the library reports as user
    // tables are kept.
    for (guint i = 0; i < Handle->Mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(Handle->Mdb->catalog, i));
        if (mdb_is_user_table(entry)) names.emplace_back(entry->object_name);
    }
    return names;
}

TAccessTable::TAccessTable(TAccessConnection& connection, std::string tableName)
    : TableName(std::move(tableName)), Connection(connection) {}

TAccessTable::~TAccessTable() { Close(); }

bool TAccessTable::Open() {
    Close();
    Error.clear();
    if (Connection.Handle == nullptr) {
        Error = "the database is not open";
        return false;
    }
    MdbHandle* mdb = Connection.Handle->Mdb;
    MdbCatalogEntry* entry = mdb_get_catalogentry_by_name(mdb, TableName.c_str());
    // A name that exists but belongs to another kind of object is refused like an unknown name.
    if (entry == nullptr || entry->object_type != MDB_TABLE) {
        Error = "no table " + TableName;
        return false;
    }
    Table = mdb_read_table(entry);
    if (Table == nullptr || mdb_read_columns(Table) == nullptr) {
        Close();
        Error = "cannot read table " + TableName;
        return false;
    }
    // The reader numbers columns from 1 and the vectors from 0. Both vectors are sized before
    // binding, so the addresses handed to the reader stay valid while the table is open.
    Buffers.resize(Table->num_cols);
    Lengths.assign(Table->num_cols, 0);
    for (unsigned i = 0; i < Table->num_cols; ++i) {
        Buffers[i] = std::make_unique<char[]>(kBindSize);
        mdb_bind_column(Table, static_cast<int>(i) + 1, Buffers[i].get(), &Lengths[i]);
    }
    // Puts the row cursor before the first row, so Next reads from the start.
    mdb_rewind_table(Table);
    return true;
}

void TAccessTable::Close() {
    // Also run from Open's failure path, where Table may be set although its columns could not be
    // read.
    if (Table != nullptr) mdb_free_tabledef(Table);
    Table = nullptr;
    Buffers.clear();
    Lengths.clear();
}

int TAccessTable::RecordCount() const { return Table != nullptr ? static_cast<int>(Table->num_rows) : 0; }

bool TAccessTable::Next(TAccessRecord& record) {
    if (Table == nullptr || !mdb_fetch_row(Table)) return false;
    // The page buffer holds the row just fetched; floats, doubles and date-times are decoded from
    // it at each column's offset.
    const unsigned char* page = Table->entry->mdb->pg_buf;
    record.assign(Table->num_cols, TAccessField{});
    for (unsigned i = 0; i < Table->num_cols; ++i) {
        const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(Table->columns, i));
        TAccessField& field = record[i];
        field.Type = FieldType(column->col_type);
        // A yes/no field is never NULL; its length holds its value.
        field.IsNull = column->col_type != MDB_BOOL && column->cur_value_len == 0;
        if (field.IsNull) continue;
        // Numbers from their stored bytes, not from the library's display text.
        switch (column->col_type) {
            case MDB_FLOAT:
                field.Text = ShortestText(mdb_get_single(const_cast<unsigned char*>(page), column->cur_value_start));
                break;
            case MDB_DOUBLE:
                field.Text = ShortestText(mdb_get_double(const_cast<unsigned char*>(page), column->cur_value_start));
                break;
            case MDB_DATETIME:
                // The date-time keeps the stored double as it is, as a TDateTime.
                field.DateTime = mdb_get_double(const_cast<unsigned char*>(page), column->cur_value_start);
                break;
            default:
                // Integers and texts come from the bound buffer, with the length the reader set
                // for this row.
                field.Text.assign(Buffers[i].get(), static_cast<size_t>(Lengths[i]));
                break;
        }
    }
    return true;
}
