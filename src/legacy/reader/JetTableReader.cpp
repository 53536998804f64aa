// glib must come before mdbtools.h, which includes it inside extern "C".
#include <glib.h>
#include <mdbtools.h>

#include "legacy/reader/JetTableReader.h"

#include "legacy/JetFile.h"
#include "legacy/JetReadProtocol.h"

#include <QHash>
#include <QtEndian>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace vanteo {

namespace {

// Row offsets on a data page carry two flags above the offset itself. libmdb 1.0's own row loop
// (mdb_fetch_row) takes them the wrong way round, bringing deleted trainees back, so the rows
// are walked here and libmdb only splits each row into its fields.
constexpr int RowDeleted = 0x8000; // deleted, or the new home of a moved row (reached from its pointer)
// Tested on the start that mdb_find_row returns, whose low 13 bits (RowOffsetMask) are the byte
// offset within the page: a start of 0x4123 is a pointer lying at byte 0x123.
constexpr int RowMoved = 0x4000;   // the row lives elsewhere; here is only a pointer to it
constexpr int RowOffsetMask = 0x1fff;
// A moved row that moved again is followed this far and no further, so a cycle cannot hang us.
constexpr int MaxMoves = 4;
// The table definition keeps the last AutoNumber value here (Jet 4).
constexpr int LastAutoNumberOffset = 20;

// Deleters that let std::unique_ptr release the handle and the table definition on every return.
struct MdbCloser
{
    void operator()(MdbHandle *mdb) const { mdb_close(mdb); }
};
struct TableFreer
{
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};

// Jet stores integers little-endian; these read them at any byte offset of a page, aligned or not.
qint32 int32At(const unsigned char *page, int offset)
{
    return qFromLittleEndian<qint32>(page + offset);
}

quint16 uint16At(const unsigned char *page, int offset)
{
    return qFromLittleEndian<quint16>(page + offset);
}

// Reads one table for ReadJetFile. It borrows the handle, the catalog entry and the layout, so
// they must outlive it; m_table is valid only during read(). Rows reach writer page by page, so a
// later failure leaves earlier rows already written.
class TableReader
{
public:
    TableReader(MdbHandle *mdb, MdbCatalogEntry *entry, const JetTableLayout &layout, qint64 filePages)
        : m_mdb(mdb), m_entry(entry), m_layout(layout), m_filePages(filePages)
    {
    }

    // Columns are checked and mapped before beginTable, so a table that fails the check gives
    // writer nothing of it.
    bool read(JetFrameWriter &writer, QString *error)
    {
        std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table(m_entry));
        if (!table)
            return fail(error, JetDamagedText(QStringLiteral("表「%1」的定义读不出").arg(m_layout.name)));
        m_table = table.get();
        if (!mdb_read_columns(m_table) || m_table->num_cols == 0 || m_table->num_cols > MDB_MAX_COLS)
            return fail(error, JetDamagedText(QStringLiteral("表「%1」的列读不出").arg(m_layout.name)));
        if (!mapColumns(error))
            return false;
        // Called before the page walk, because it reads the definition page into pg_buf and the
        // walk then overwrites that buffer.
        writer.beginTable(m_layout.name, lastAutoNumber());

        m_fields.resize(m_table->num_cols);
        mdb_rewind_table(m_table);
        qint64 pages = 0;
        while (mdb_read_next_dpg(m_table) > 0) {
            // A chain with more pages than the file holds can only be looping: in a 40-page file,
            // reading a 41st page fails.
            if (++pages > m_filePages)
                return fail(error, JetDamagedText(QStringLiteral("表「%1」的数据页链有环").arg(m_layout.name)));
            if (!readPage(writer, error))
                return false;
        }
        // num_rows from the definition must equal the rows handed to writer, so rows lost anywhere
        // make the whole read fail.
        if (m_rowCount != qint64(m_table->num_rows)) {
            return fail(error, JetDamagedText(QStringLiteral("表「%1」应有 %2 行，实际读到 %3 行")
                                                  .arg(m_layout.name)
                                                  .arg(m_table->num_rows)
                                                  .arg(m_rowCount)));
        }
        return true;
    }

private:
    // Always returns false, so a failure is stored and returned in one statement. error must not
    // be null, because it is written without a check.
    static bool fail(QString *error, const QString &text)
    {
        *error = text;
        return false;
    }

    // The first pass fails on any file column the layout lacks. The second fails on any layout
    // column the file lacks or keeps with another type. m_columns ends in layout order, so value k
    // of every row belongs to layout column k.
    bool mapColumns(QString *error)
    {
        QHash<QString, int> byName;
        for (unsigned int i = 0; i < m_table->num_cols; ++i) {
            const auto *column = static_cast<MdbColumn *>(g_ptr_array_index(m_table->columns, i));
            const QString name = QString::fromUtf8(column->name);
            const bool known = std::any_of(m_layout.columns.begin(), m_layout.columns.end(),
                                           [&](const JetColumnLayout &layout) { return layout.name == name; });
            // Dropping a column would lose what the school kept in it; better to stop and say so.
            if (!known) {
                return fail(error, QStringLiteral("表「%1」有本程序不认识的列「%2」，转换会丢失其中的内容，所以没有转换。")
                                       .arg(m_layout.name, name));
            }
            byName.insert(name, int(i));
        }
        for (const JetColumnLayout &layout : m_layout.columns) {
            const int index = byName.value(layout.name, -1);
            if (index < 0) {
                return fail(error, QStringLiteral("表「%1」缺少列「%2」，不是旧版程序的数据库。").arg(m_layout.name, layout.name));
            }
            const auto *column = static_cast<MdbColumn *>(g_ptr_array_index(m_table->columns, index));
            // Only two kinds are told apart: a Text column must be MDB_TEXT, and any other layout
            // type must be MDB_LONGINT.
            const int wanted = layout.type == JetColumnLayout::Type::Text ? MDB_TEXT : MDB_LONGINT;
            if (column->col_type != wanted) {
                return fail(error, QStringLiteral("表「%1」的列「%2」类型不对，不是旧版程序的数据库。").arg(m_layout.name, layout.name));
            }
            m_columns.push_back(index);
        }
        return true;
    }

    // -1 means no known number: the definition page could not be read whole, was not a table page,
    // or held a negative value.
    qint64 lastAutoNumber()
    {
        if (mdb_read_pg(m_mdb, m_entry->table_pg) != m_mdb->fmt->pg_size || m_mdb->pg_buf[0] != MDB_PAGE_TABLE)
            return -1;
        const qint32 value = int32At(m_mdb->pg_buf, LastAutoNumberOffset);
        return value >= 0 ? value : -1;
    }

    // A data page belongs to this table when its owner field at byte 4 holds this table's
    // definition page; a moved-row pointer to any other page is refused.
    bool isOwnDataPage(const unsigned char *page) const
    {
        return page[0] == MDB_PAGE_DATA && quint32(int32At(page, 4)) == quint32(m_entry->table_pg);
    }

    bool readPage(JetFrameWriter &writer, QString *error)
    {
        const int rowCountOffset = m_mdb->fmt->row_count_offset;
        const int count = uint16At(m_mdb->pg_buf, rowCountOffset);
        // The offsets follow the row count, two bytes each. With 3 rows they end at
        // row_count_offset + 8, and that end must lie within the page before any offset is read.
        if (rowCountOffset + 2 + count * 2 > m_mdb->fmt->pg_size)
            return fail(error, JetDamagedText(QStringLiteral("表「%1」的数据页 %2 行数不对").arg(m_layout.name).arg(m_table->cur_phys_pg)));
        for (int row = 0; row < count; ++row) {
            const int flags = uint16At(m_mdb->pg_buf, rowCountOffset + 2 + row * 2);
            // Deleted entries, which include the new homes of moved rows, are skipped; a moved row
            // is read once, through its pointer.
            if (flags & RowDeleted)
                continue;
            QVariantList values;
            if (!readRow(row, 0, &values, error))
                return false;
            writer.row(values);
            ++m_rowCount;
        }
        return true;
    }

    // Reads row number row of the page in pg_buf; a moved row is followed to where it lives.
    bool readRow(int row, int moves, QVariantList *values, QString *error)
    {
        int start = 0;
        size_t size = 0;
        if (mdb_find_row(m_mdb, row, &start, &size) != 0 || size == 0)
            return fail(error, JetDamagedText(QStringLiteral("表「%1」的第 %2 页有读不出的行").arg(m_layout.name).arg(m_mdb->cur_pg)));
        if (!(start & RowMoved))
            return crackRow(start & RowOffsetMask, size, values, error);

        // moves counts the hops taken so far, so at most MaxMoves pointers are followed from the
        // row's first place.
        if (size < 4 || moves >= MaxMoves)
            return fail(error, JetDamagedText(QStringLiteral("表「%1」有指向不明的行").arg(m_layout.name)));
        // The pointer's upper three bytes are the page and its low byte is the row: 0x00001502
        // points at row 2 of page 0x15.
        const qint32 pointer = int32At(m_mdb->pg_buf, start & RowOffsetMask);
        const unsigned long page = quint32(pointer) >> 8;
        const int target = pointer & 0xff;
        // The row's new page is read past libmdb's page cache, and the current page is put back
        // afterwards for the rows after this one.
        if (mdb_read_alt_pg(m_mdb, page) != m_mdb->fmt->pg_size || !isOwnDataPage(m_mdb->alt_pg_buf))
            return fail(error, JetDamagedText(QStringLiteral("表「%1」有指向不明的行").arg(m_layout.name)));
        // The field bytes are taken from pg_buf, so the moved row's page is copied there for the
        // nested call. The original page is put back afterwards, on failure too, for the rows
        // readPage still has to walk.
        std::array<unsigned char, MDB_PGSIZE> current;
        std::copy_n(m_mdb->pg_buf, current.size(), current.begin());
        std::copy_n(m_mdb->alt_pg_buf, current.size(), m_mdb->pg_buf);
        const bool read = readRow(target, moves + 1, values, error);
        std::copy_n(current.begin(), current.size(), m_mdb->pg_buf);
        return read;
    }

    // mdb_crack_row fills m_fields for every table column, and only the mapped ones are kept, in
    // layout order. NULL becomes an invalid QVariant, so it stays apart from any text.
    bool crackRow(int start, size_t size, QVariantList *values, QString *error)
    {
        if (mdb_crack_row(m_table, start, size, m_fields.data()) < 0)
            return fail(error, JetDamagedText(QStringLiteral("表「%1」有读不出的行").arg(m_layout.name)));
        values->reserve(m_columns.size());
        for (size_t k = 0; k < m_columns.size(); ++k) {
            const MdbField &field = m_fields[m_columns[k]];
            if (field.is_null) {
                values->append(QVariant());
                continue;
            }
            // Each value must lie inside the row's own bytes: for a row at 100 of size 50, a field
            // from 140 of 12 bytes ends at 152 and fails.
            if (field.siz < 0 || field.start < start || size_t(field.start) + size_t(field.siz) > size_t(start) + size)
                return fail(error, JetDamagedText(QStringLiteral("表「%1」有越界的值").arg(m_layout.name)));
            const auto *bytes = m_mdb->pg_buf + field.start;
            if (m_layout.columns[k].type == JetColumnLayout::Type::Long) {
                if (field.siz != 4)
                    return fail(error, JetDamagedText(QStringLiteral("表「%1」有长度不对的数值").arg(m_layout.name)));
                values->append(qint64(int32At(bytes, 0)));
                continue;
            }
            bool ok = false;
            const QString text = DecodeJet4Text(QByteArrayView(bytes, field.siz), &ok);
            if (!ok)
                return fail(error, JetDamagedText(QStringLiteral("表「%1」有编码不对的文字").arg(m_layout.name)));
            values->append(text);
        }
        return true;
    }

    MdbHandle *m_mdb;
    MdbCatalogEntry *m_entry;
    // Held by reference: the layout passed in must outlive the reader.
    const JetTableLayout &m_layout;
    qint64 m_filePages;
    MdbTableDef *m_table = nullptr;
    std::vector<int> m_columns; // libmdb column index of each layout column
    std::vector<MdbField> m_fields;
    qint64 m_rowCount = 0;
};

} // namespace

// Each layout's table is looked up by exact name among the catalog's table entries and read in
// layout order. The first failure stops the read, and the tables before it have already been
// handed to writer.
bool ReadJetFile(const QByteArray &nativePath, const QList<JetTableLayout> &layouts, JetFrameWriter &writer, QString *error)
{
    struct stat info = {};
    if (::stat(nativePath.constData(), &info) != 0) {
        *error = QStringLiteral("无法读取这个文件。");
        return false;
    }
    // Integer division, so a partial page at the end is not counted; this bounds each table's page
    // walk.
    const qint64 filePages = qint64(info.st_size) / JetFile::PageSize;
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(nativePath.constData(), MDB_NOFLAGS));
    if (!mdb) {
        *error = JetDamagedText(QStringLiteral("打不开数据库"));
        return false;
    }
    // filePages above was counted in JetFile::PageSize pages, so the file must use that page size.
    if (mdb->f->jet_version != MDB_VER_JET4 || mdb->fmt->pg_size != JetFile::PageSize) {
        *error = QStringLiteral("不是 Access 2000（Jet 4）格式的数据库。");
        return false;
    }
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE) || !mdb->catalog) {
        *error = JetDamagedText(QStringLiteral("表目录读不出"));
        return false;
    }
    for (const JetTableLayout &layout : layouts) {
        MdbCatalogEntry *entry = nullptr;
        for (guint i = 0; i < mdb->catalog->len; ++i) {
            auto *candidate = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
            if (candidate->object_type == MDB_TABLE && QString::fromUtf8(candidate->object_name) == layout.name) {
                entry = candidate;
                break;
            }
        }
        if (!entry) {
            *error = QStringLiteral("数据库里没有表「%1」，不是旧版程序的数据库，或者已损坏。").arg(layout.name);
            return false;
        }
        if (!TableReader(mdb.get(), entry, layout, filePages).read(writer, error))
            return false;
    }
    return true;
}

} // namespace vanteo
