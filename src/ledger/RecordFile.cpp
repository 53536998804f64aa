#include "ledger/RecordFile.h"

#include "data/DatabaseConnection.h"
#include "data/Gbk.h"
#include "data/PartialFile.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <cfloat>
#include <cmath>

namespace vanteo {

namespace {

// On-disk layout: the field list in 字段表 (one row per field, in field order) and the records
// in 记录表, one column per field after the key that keeps file order. user_version marks the
// layout so a later change can tell old files apart.
const QString FieldTable = QStringLiteral("字段表");
const QString RecordTable = QStringLiteral("记录表");
// Longer than any field name may be (16 GBK bytes), so no field can ever clash with it.
const QString OrderColumn = QStringLiteral("记录在文件中的顺序");
const QString TextTypeName = QStringLiteral("文本");
const QString NumberTypeName = QStringLiteral("数值");
constexpr int LayoutVersion = 1;
constexpr int MaxNameBytes = 16;
constexpr int MaxTextWidth = 1024;

// SQLite folds ASCII letters (only those) when it compares column names.
QString sqliteNameKey(const QString &name)
{
    QString key = name;
    for (QChar &c : key) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return key;
}

bool validName(const QString &name)
{
    const qsizetype bytes = GbkLength(name);
    if (bytes < 1 || bytes > MaxNameBytes || !GbkCanEncode(name))
        return false;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

bool validFieldList(const QList<RecordFile::Field> &fields)
{
    if (fields.isEmpty())
        return false;
    QStringList keys;
    for (const RecordFile::Field &field : fields) {
        if (!validName(field.name))
            return false;
        if (field.type == RecordFile::FieldType::Text && (field.width < 1 || field.width > MaxTextWidth))
            return false;
        if (field.type != RecordFile::FieldType::Text && field.type != RecordFile::FieldType::Number)
            return false;
        const QString key = sqliteNameKey(field.name);
        if (keys.contains(key))
            return false;
        keys.append(key);
    }
    return true;
}

// A URI with mode=rw lets SQLite open only a file that is already there, closing the gap between
// our existence check and its open.
QString existingFileUri(const QString &absolutePath)
{
    return QUrl::fromLocalFile(absolutePath).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw");
}

bool openConnection(const QString &connectionName, const QString &absolutePath)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(existingFileUri(absolutePath));
    // The type grid may hold a file while a ledger operation opens it again; wait, don't fail.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return false;
    // Per connection, nothing is written to the file: every commit reaches the disk before it
    // returns.
    QSqlQuery pragma(db);
    return pragma.exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

void dropConnection(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QString columnDefinition(const RecordFile::Field &field)
{
    const QString column = DatabaseConnection::quoteName(field.name);
    if (field.type == RecordFile::FieldType::Text) {
        // length() counts characters, never more than the GBK bytes: a guard only. The real cut
        // is done before writing, and opening checks the width in GBK bytes.
        return QStringLiteral("%1 TEXT NOT NULL DEFAULT '' CHECK(typeof(%1) = 'text' AND length(%1) <= %2)")
            .arg(column)
            .arg(field.width);
    }
    return QStringLiteral("%1 REAL NOT NULL DEFAULT 0 CHECK(typeof(%1) = 'real' AND abs(%1) <= 3.4028234663852886e38)")
        .arg(column);
}

bool execAll(QSqlDatabase db, const QStringList &statements)
{
    for (const QString &statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(statement))
            return false;
    }
    return true;
}

bool buildEmptyFile(const QString &connectionName, const QString &absolutePath, const QList<RecordFile::Field> &fields)
{
    if (!openConnection(connectionName, absolutePath))
        return false;
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!execAll(db, {QStringLiteral("PRAGMA journal_mode=DELETE")}) || !db.transaction())
        return false;

    QStringList columns{QStringLiteral("%1 INTEGER PRIMARY KEY").arg(DatabaseConnection::quoteName(OrderColumn))};
    for (const RecordFile::Field &field : fields)
        columns.append(columnDefinition(field));
    bool ok = execAll(db, {
        QStringLiteral("CREATE TABLE %1 (\"序号\" INTEGER PRIMARY KEY, \"名称\" TEXT NOT NULL, "
                       "\"类型\" TEXT NOT NULL, \"宽度\" INTEGER NOT NULL)")
            .arg(DatabaseConnection::quoteName(FieldTable)),
        QStringLiteral("CREATE TABLE %1 (%2)").arg(DatabaseConnection::quoteName(RecordTable), columns.join(QStringLiteral(", "))),
        QStringLiteral("PRAGMA user_version=%1").arg(LayoutVersion),
    });
    for (qsizetype i = 0; ok && i < fields.size(); ++i) {
        const RecordFile::Field &field = fields.at(i);
        const bool text = field.type == RecordFile::FieldType::Text;
        QSqlQuery insert(db);
        ok = insert.prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?)").arg(DatabaseConnection::quoteName(FieldTable)));
        insert.addBindValue(int(i + 1));
        insert.addBindValue(field.name);
        insert.addBindValue(text ? TextTypeName : NumberTypeName);
        insert.addBindValue(text ? field.width : 0);
        ok = ok && insert.exec();
    }
    if (ok)
        return db.commit();
    db.rollback();
    return false;
}

// Text as the file holds it: cut to the width in GBK bytes; a zero character ends it, as the
// zero bytes that fill a field do.
QString storedText(const QVariant &value, int width)
{
    QString text = value.toString();
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    return GbkCut(text, width);
}

// A number as the file holds it (single precision); false for anything that is not a finite
// number a float can hold, so no total read from a file can ever become infinite or NaN.
bool storedNumber(const QVariant &value, double *out)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > double(FLT_MAX))
        return false;
    *out = double(float(d));
    return true;
}

// A value as the file gives it back, when it is one its field can hold: what writing it would
// have stored. Anything else was not written through this class.
bool readValue(const RecordFile::Field &field, const QVariant &stored, QVariant *out)
{
    if (stored.isNull())
        return false;
    if (field.type == RecordFile::FieldType::Text) {
        if (stored.typeId() != QMetaType::QString)
            return false;
        const QString text = stored.toString();
        if (text.contains(QChar(0)) || !GbkFits(text, field.width))
            return false;
        *out = text;
        return true;
    }
    const int type = stored.typeId();
    double number = 0;
    if ((type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::Int) || !storedNumber(stored, &number))
        return false;
    *out = float(number);
    return true;
}

} // namespace

struct RecordFile::Private
{
    QString connectionName = DatabaseConnection::newConnectionName();
    bool open = false;
    QList<Field> fields;
    // The current record as its number and its key; number 0 when there is none.
    int currentNumber = 0;
    qint64 currentKey = 0;

    QSqlDatabase db() const { return QSqlDatabase::database(connectionName, false); }

    int fieldIndex(const QString &name) const
    {
        const QString key = sqliteNameKey(name);
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (sqliteNameKey(fields.at(i).name) == key)
                return int(i);
        }
        return -1;
    }

    // Values bound for a whole record, in field order; false when one cannot be stored.
    bool storedValues(const QVariantList &values, QVariantList *out) const
    {
        if (values.size() != fields.size())
            return false;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            QVariant stored;
            if (!storedValue(fields.at(i), values.at(i), &stored))
                return false;
            out->append(stored);
        }
        return true;
    }

    static bool storedValue(const Field &field, const QVariant &value, QVariant *out)
    {
        if (field.type == FieldType::Text) {
            *out = storedText(value, field.width);
            return true;
        }
        double number = 0;
        if (!storedNumber(value, &number))
            return false;
        *out = number;
        return true;
    }

    // An empty text may come as a null QString, which Qt binds as NULL.
    QString placeholder(const Field &field) const
    {
        return field.type == FieldType::Text ? QStringLiteral("coalesce(?, '')") : QStringLiteral("?");
    }

    bool readFieldList();
    bool recordTableMatches();
    // Reads the records in file order (only those matching filter, an SQL condition, when one is
    // given), each value checked against its field; false when the read stops early or a value
    // breaks its field. records may be null: only checking.
    bool readRecords(const QString &filter, QList<QVariantList> *records) const;
    // Reads every record and checks each value against its field, as opening does.
    bool recordsFit() const { return readRecords(suspectRecordFilter(), nullptr); }
    // SQLite's own check of the file's pages: keys out of order (a walk from record to record
    // would not end), pages shared or lost.
    bool pagesIntact() const
    {
        QSqlQuery check(db());
        return check.exec(QStringLiteral("PRAGMA quick_check")) && check.next()
               && check.value(0).toString() == QLatin1String("ok") && !check.next();
    }
    QString suspectRecordFilter() const;
    void setCurrent(int number, qint64 key)
    {
        currentNumber = number;
        currentKey = key;
    }
    void clearCurrent() { setCurrent(0, 0); }
    int count() const;
};

bool RecordFile::Private::readFieldList()
{
    QSqlQuery version(db());
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next() || version.value(0).toInt() != LayoutVersion)
        return false;

    // Exactly our two tables: anything more (another table, a trigger, a view) is some other
    // file, or one whose behaviour we cannot vouch for.
    QSqlQuery schema(db());
    if (!schema.exec(QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")))
        return false;
    QStringList tables;
    while (schema.next()) {
        if (schema.value(0).toString() != QLatin1String("table"))
            return false;
        tables.append(schema.value(1).toString());
    }
    tables.sort();
    QStringList expected{FieldTable, RecordTable};
    expected.sort();
    if (tables != expected)
        return false;

    QSqlQuery list(db());
    list.setForwardOnly(true);
    if (!list.exec(QStringLiteral("SELECT \"序号\", \"名称\", \"类型\", \"宽度\" FROM %1 ORDER BY \"序号\"").arg(DatabaseConnection::quoteName(FieldTable))))
        return false;
    QList<Field> read;
    while (list.next()) {
        if (list.value(0).toLongLong() != read.size() + 1)
            return false;
        Field field;
        field.name = list.value(1).toString();
        const QString type = list.value(2).toString();
        if (type == TextTypeName) {
            field.type = FieldType::Text;
            field.width = list.value(3).toInt();
        } else if (type == NumberTypeName) {
            field.type = FieldType::Number;
        } else {
            return false;
        }
        read.append(field);
    }
    if (list.lastError().isValid() || !validFieldList(read))
        return false;
    fields = read;
    return true;
}

bool RecordFile::Private::recordTableMatches()
{
    QSqlQuery info(db());
    if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(DatabaseConnection::quoteName(RecordTable))))
        return false;
    // Columns: cid, name, type, notnull, dflt_value, pk.
    int column = 0;
    while (info.next()) {
        const QString name = info.value(1).toString();
        const QString type = info.value(2).toString().toUpper();
        if (column == 0) {
            if (name != OrderColumn || type != QLatin1String("INTEGER") || info.value(5).toInt() != 1)
                return false;
        } else {
            if (column > fields.size())
                return false;
            const Field &field = fields.at(column - 1);
            const QLatin1String wanted(field.type == FieldType::Text ? "TEXT" : "REAL");
            if (name != field.name || type != wanted)
                return false;
        }
        ++column;
    }
    if (column != fields.size() + 1)
        return false;
    // The order key must be the row id itself: only then are keys whole numbers, one per record,
    // and a walk from key to greater key ends. Declared otherwise (DESC, WITHOUT ROWID) SQLite
    // keeps the key in an index of its own.
    QSqlQuery indexes(db());
    return indexes.exec(QStringLiteral("PRAGMA index_list(%1)").arg(DatabaseConnection::quoteName(RecordTable))) && !indexes.next();
}

// SQLite tells the plainly good records apart, so that opening a long file stays quick: numbers
// within single precision (never NaN, which SQLite stores as NULL), and texts without a zero
// character that are short enough for their width in stored bytes or in characters (no
// character takes more GBK bytes than its UTF-8 or UTF-16 form, nor more than two). The
// condition still reads every value, so a damaged page anywhere is found.
QString RecordFile::Private::suspectRecordFilter() const
{
    QStringList good;
    for (const Field &field : fields) {
        const QString column = DatabaseConnection::quoteName(field.name);
        if (field.type == FieldType::Number) {
            good.append(QStringLiteral("(typeof(%1) IN ('real', 'integer') AND abs(%1) <= 3.4028234663852886e38)").arg(column));
        } else {
            good.append(QStringLiteral("(typeof(%1) = 'text' AND instr(CAST(%1 AS BLOB), x'00') = 0 "
                                       "AND (length(CAST(%1 AS BLOB)) <= %2 OR length(%1) * 2 <= %2))")
                            .arg(column)
                            .arg(field.width));
        }
    }
    return QStringLiteral("NOT (%1)").arg(good.join(QStringLiteral(" AND ")));
}

bool RecordFile::Private::readRecords(const QString &filter, QList<QVariantList> *records) const
{
    QStringList columns;
    for (const Field &field : fields)
        columns.append(DatabaseConnection::quoteName(field.name));
    QSqlQuery query(db());
    query.setForwardOnly(true);
    const QString where = filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter;
    if (!query.exec(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                        .arg(columns.join(QStringLiteral(", ")), DatabaseConnection::quoteName(RecordTable), where, DatabaseConnection::quoteName(OrderColumn))))
        return false;
    while (query.next()) {
        QVariantList values;
        values.reserve(fields.size());
        for (qsizetype i = 0; i < fields.size(); ++i) {
            QVariant value;
            if (!readValue(fields.at(i), query.value(int(i)), &value))
                return false;
            values.append(value);
        }
        if (records)
            records->append(values);
    }
    // A damaged page ends the rows early as if there were no more: only the error tells.
    return !query.lastError().isValid();
}

int RecordFile::Private::count() const
{
    if (!open)
        return 0;
    QSqlQuery query(db());
    if (!query.exec(QStringLiteral("SELECT count(*) FROM %1").arg(DatabaseConnection::quoteName(RecordTable))) || !query.next())
        return 0;
    return query.value(0).toInt();
}

RecordFile::RecordFile() : d(std::make_unique<Private>()) {}

RecordFile::~RecordFile()
{
    close();
}

bool RecordFile::create(const QString &path, const QList<Field> &fields)
{
    if (!validFieldList(fields))
        return false;
    const QString targetPath = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(targetPath))
        return false;
    // Built under a name of its own, so no reader ever sees a half-made file. SQLite takes the
    // empty file as an empty database.
    PartialFile file(targetPath);
    if (!file.create())
        return false;
    file.file().close();
    const QString connectionName = DatabaseConnection::newConnectionName();
    const bool built = buildEmptyFile(connectionName, file.path(), fields);
    dropConnection(connectionName);
    // Placing never replaces a file another writer put there meanwhile, nor lands beside a
    // journal, which SQLite would play back into the new file: such a journal is left alone.
    return built && file.place();
}

bool RecordFile::open(const QString &path)
{
    close();
    // SQLite would make a new file of a missing one; a record file must already be there.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;

    d->open = openConnection(d->connectionName, info.absoluteFilePath()) && d->readFieldList()
              && d->recordTableMatches() && d->pagesIntact() && d->recordsFit();
    if (!d->open) {
        close();
        return false;
    }
    goToFirst();
    return true;
}

void RecordFile::close()
{
    dropConnection(d->connectionName);
    d->open = false;
    d->fields.clear();
    d->clearCurrent();
}

bool RecordFile::isOpen() const
{
    return d->open;
}

const QList<RecordFile::Field> &RecordFile::fields() const
{
    return d->fields;
}

int RecordFile::recordCount() const
{
    return d->count();
}

int RecordFile::currentRecord() const
{
    return d->currentNumber;
}

void RecordFile::goToFirst()
{
    goTo(1);
}

void RecordFile::goTo(int number)
{
    d->clearCurrent();
    if (!d->open || number < 1)
        return;
    QSqlQuery query(d->db());
    query.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 LIMIT 1 OFFSET ?").arg(DatabaseConnection::quoteName(OrderColumn), DatabaseConnection::quoteName(RecordTable)));
    query.addBindValue(number - 1);
    if (query.exec() && query.next())
        d->setCurrent(number, query.value(0).toLongLong());
}

void RecordFile::next()
{
    if (!d->open || d->currentNumber == 0)
        return;
    QSqlQuery query(d->db());
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %1 > ? ORDER BY %1 LIMIT 1").arg(DatabaseConnection::quoteName(OrderColumn), DatabaseConnection::quoteName(RecordTable)));
    query.addBindValue(d->currentKey);
    if (query.exec() && query.next())
        d->setCurrent(d->currentNumber + 1, query.value(0).toLongLong());
    else
        d->clearCurrent();
}

QString RecordFile::text(const QString &field) const
{
    const int index = d->fieldIndex(field);
    if (!d->open || d->currentNumber == 0 || index < 0 || d->fields.at(index).type != FieldType::Text)
        return QString();
    QSqlQuery query(d->db());
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                      .arg(DatabaseConnection::quoteName(d->fields.at(index).name), DatabaseConnection::quoteName(RecordTable), DatabaseConnection::quoteName(OrderColumn)));
    query.addBindValue(d->currentKey);
    if (query.exec() && query.next())
        return query.value(0).toString();
    return QString();
}

float RecordFile::number(const QString &field) const
{
    const int index = d->fieldIndex(field);
    if (!d->open || d->currentNumber == 0 || index < 0 || d->fields.at(index).type != FieldType::Number)
        return 0;
    QSqlQuery query(d->db());
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                      .arg(DatabaseConnection::quoteName(d->fields.at(index).name), DatabaseConnection::quoteName(RecordTable), DatabaseConnection::quoteName(OrderColumn)));
    query.addBindValue(d->currentKey);
    if (query.exec() && query.next())
        return float(query.value(0).toDouble());
    return 0;
}

std::optional<QList<QVariantList>> RecordFile::readAll() const
{
    QList<QVariantList> records;
    if (!d->open || !d->readRecords(QString(), &records))
        return std::nullopt;
    return records;
}

bool RecordFile::write(const QString &field, const QVariant &value)
{
    const int index = d->fieldIndex(field);
    QVariant stored;
    if (!d->open || d->currentNumber == 0 || index < 0 || !Private::storedValue(d->fields.at(index), value, &stored))
        return false;
    const Field &target = d->fields.at(index);
    QSqlQuery query(d->db());
    if (!query.prepare(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = ?")
                           .arg(DatabaseConnection::quoteName(RecordTable), DatabaseConnection::quoteName(target.name), d->placeholder(target), DatabaseConnection::quoteName(OrderColumn))))
        return false;
    query.addBindValue(stored);
    query.addBindValue(d->currentKey);
    return query.exec() && query.numRowsAffected() == 1;
}

bool RecordFile::appendRecord(const QVariantList &values)
{
    QVariantList stored;
    if (!d->open || !d->storedValues(values, &stored))
        return false;
    QStringList columns;
    QStringList placeholders;
    for (const Field &field : d->fields) {
        columns.append(DatabaseConnection::quoteName(field.name));
        placeholders.append(d->placeholder(field));
    }
    QSqlQuery query(d->db());
    if (!query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(DatabaseConnection::quoteName(RecordTable), columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")))))
        return false;
    for (const QVariant &value : stored)
        query.addBindValue(value);
    if (!query.exec())
        return false;
    // Without AUTOINCREMENT the new key is one past the largest, so the record is the last one.
    d->setCurrent(d->count(), query.lastInsertId().toLongLong());
    return true;
}

bool RecordFile::appendBlank()
{
    QVariantList values;
    for (const Field &field : std::as_const(d->fields))
        values.append(field.type == FieldType::Text ? QVariant(QString()) : QVariant(0.0));
    return appendRecord(values);
}

bool RecordFile::writeRecord(const QVariantList &values)
{
    QVariantList stored;
    if (!d->open || d->currentNumber == 0 || !d->storedValues(values, &stored))
        return false;
    QStringList assignments;
    for (const Field &field : d->fields)
        assignments.append(DatabaseConnection::quoteName(field.name) + QStringLiteral(" = ") + d->placeholder(field));
    QSqlQuery query(d->db());
    if (!query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                           .arg(DatabaseConnection::quoteName(RecordTable), assignments.join(QStringLiteral(", ")), DatabaseConnection::quoteName(OrderColumn))))
        return false;
    for (const QVariant &value : stored)
        query.addBindValue(value);
    query.addBindValue(d->currentKey);
    return query.exec() && query.numRowsAffected() == 1;
}

bool RecordFile::deleteCurrent()
{
    if (!d->open || d->currentNumber == 0)
        return false;
    {
        QSqlQuery remove(d->db());
        remove.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(DatabaseConnection::quoteName(RecordTable), DatabaseConnection::quoteName(OrderColumn)));
        remove.addBindValue(d->currentKey);
        if (!remove.exec() || remove.numRowsAffected() != 1)
            return false;
    }
    // The record after it now has its number.
    const int number = d->currentNumber;
    const qint64 removedKey = d->currentKey;
    d->clearCurrent();
    QSqlQuery following(d->db());
    following.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %1 > ? ORDER BY %1 LIMIT 1").arg(DatabaseConnection::quoteName(OrderColumn), DatabaseConnection::quoteName(RecordTable)));
    following.addBindValue(removedKey);
    if (following.exec() && following.next())
        d->setCurrent(number, following.value(0).toLongLong());
    return true;
}

bool RecordFile::clear()
{
    if (!d->open)
        return false;
    QSqlQuery query(d->db());
    if (!query.exec(QStringLiteral("DELETE FROM %1").arg(DatabaseConnection::quoteName(RecordTable))))
        return false;
    d->clearCurrent();
    return true;
}

} // namespace vanteo
