#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace vanteo {

// A single-table record file (the ledger's *.edb files): an SQLite file holding one data table
// and the field list fixed when the file was created. Records are numbered from 1 in file order;
// deleting one renumbers those after it. Text fields hold at most their width in GBK bytes
// (longer text is cut, never splitting a character); number fields hold single-precision
// numbers. Every operation is one transaction, so a crash never leaves half a record behind.
class RecordFile
{
public:
    enum class FieldType { Text, Number };
    struct Field
    {
        QString name;   // at most 16 bytes
        FieldType type;
        int width = 0;  // text: 1 to 1024 GBK bytes
    };

    RecordFile();
    ~RecordFile();
    RecordFile(const RecordFile &) = delete;
    RecordFile &operator=(const RecordFile &) = delete;

    // Makes a new empty file with the field list where there is none: it appears complete or not
    // at all. Never replaces a file, nor removes a journal (-journal, -wal) found under the name:
    // false then, as when it cannot be written.
    static bool create(const QString &path, const QList<Field> &fields);

    // Opens an existing record file; false when it is missing, damaged or not a record file, or
    // holds a value its field cannot (a number that is not finite or beyond single precision, a
    // text wider than its width in GBK bytes): the file is then left exactly as it is. Every
    // record is read once for this, so a damaged page anywhere is found here.
    bool open(const QString &path);
    void close();
    bool isOpen() const;
    const QList<Field> &fields() const;

    int recordCount() const;
    // The current record: 1 to recordCount(), or 0 when there is none.
    int currentRecord() const;
    void goToFirst();
    void goTo(int number);
    void next();

    // A field of the current record: text as stored, a number as float; empty / 0 when there is
    // no current record or no such field.
    QString text(const QString &field) const;
    float number(const QString &field) const;
    // Every record's values in file order, field by field (QString for text, float for numbers),
    // read in one go for the list loads; nothing when the read stops early or finds a value its
    // field cannot hold (a file damaged since it was opened), never a part of the records.
    [[nodiscard]] std::optional<QList<QVariantList>> readAll() const;

    // Writes one field of the current record.
    bool write(const QString &field, const QVariant &value);
    // Appends a record with every field given at once (in field order); it becomes current.
    bool appendRecord(const QVariantList &values);
    // Appends a record with empty texts and zero numbers; it becomes current.
    bool appendBlank();
    // Replaces every field of the current record at once.
    bool writeRecord(const QVariantList &values);
    // Removes the current record; the next one (if any) becomes current.
    bool deleteCurrent();
    // Removes every record; the field list stays.
    bool clear();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vanteo
