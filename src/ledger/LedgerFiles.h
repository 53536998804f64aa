#pragma once

#include "ledger/RecordFile.h"

#include <QString>
#include <QStringList>

namespace vanteo {

// What differs between the income and the expense side of the ledger: files, fields, controls
// and texts.
struct LedgerSide
{
    bool income;
    QString entryFileName; // "财务收入.edb": each register's own file is named after it (EntryFilePath)
    QString typeFile;    // "收入类型.edb"
    QString typeField;   // "收入类型值"
    QList<RecordFile::Field> entryFields;
    QString listName, typeBox, manageButton, amountBox, timeBox, remarkBox, datePicture, datePicker;
    QString addButton, modifyButton, deleteButton, printButton;
    QString addCaption, manageCaption, typeWindowCaption;
    QString noTypeMessage, noAmountMessage, emptyClickMessage;
    QStringList titles;

    static const LedgerSide &Income();
    static const LedgerSide &Expense();
};

// The entry file of a side for the register at registerPath: beside it and named after it,
// "2026春季.mdb" → "2026春季.mdb.财务收入.edb", so each register keeps its own entries. The name
// never ends in "mdb", so it is never listed as a register.
QString EntryFilePath(const LedgerSide &side, const QString &registerPath);

// The lock file beside the register at registerPath that every desk holds while it changes the
// register's ledger or makes one of its files (entry files, type files), so that a file is made
// once and never over entries another desk has just written.
QString LedgerLockPath(const QString &registerPath);

// How long a desk waits for another desk's ledger change, as a statement waits on a server.
constexpr int LedgerLockWaitMs = 5000;

// Older versions kept one entry file per side for every register, side.entryFileName in the run
// directory, holding the entries of the register used last. A register without an entry file of
// its own takes that file over, holding the ledger lock: it is renamed, never copied, and never
// replaces a file. False only when the lock or the rename failed; both files are then as they
// were.
bool AdoptSharedEntryFile(const LedgerSide &side, const QString &registerPath);

// What an entry file holds, for its list and its total.
struct EntryFileContents
{
    enum class State { Read, Missing, Damaged };
    State state = State::Missing;
    QList<QVariantList> entries; // in file order, the values in field order
    float total = 0.0f;          // the sum of the amounts, in single precision
};

// Reads an entry file whole. Damaged when it exists but does not open, the read stops early,
// or an amount lies beyond what an entry may hold: nothing of it is given then.
EntryFileContents ReadEntryFile(const QString &path);

// The field list of a type file: one text field of 20 bytes.
QList<RecordFile::Field> TypeFileFields(const QString &typeField);

} // namespace vanteo
