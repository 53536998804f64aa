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
    QString entryFile;   // "财务收入.edb"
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

// The field list of a type file: one text field of 20 bytes.
QList<RecordFile::Field> TypeFileFields(const QString &typeField);

// The type names of a type file in file order. When the file is missing it is created empty and
// nothing is returned (loaded is then false: the selector keeps what it holds).
QStringList LoadTypeNames(const LedgerSide &side, bool *loaded);

} // namespace vanteo
