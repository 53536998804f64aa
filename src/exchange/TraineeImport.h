#pragma once

#include "data/WorkProgress.h"
#include "exchange/SheetRows.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace vanteo {

class DatabaseConnection;

// Bringing trainees in from a spreadsheet or CSV file: the file's first non-empty row holds the
// column titles, matched to the register's columns; each later row is one trainee. The import is
// planned before anything is written (rows to add, rows refused and why), and then written in
// one transaction. No window is involved: the import window and vanteo-cli share this class.
class TraineeImport
{
public:
    struct Refusal
    {
        qint64 sheetRow;  // the row's number in the sheet, the title row being 1
        QString number;   // its 学员编号 as it would have been stored
        QString reason;
        QString sheet = {}; // the sheet's name when it is a later one that continues the first
    };

    // Reads the file (.xlsx, .xls or CSV, told apart by their first bytes) and matches its titles
    // to the register's columns. False with a message for the operator when the file cannot be
    // read or holds no titles.
    bool read(const QString &path, QString *error);
    // The same for rows already read (the first row holding the titles).
    bool setRows(SheetRows rows, QString *error);

    // The file's column titles, in file order.
    const QStringList &titles() const { return m_titles; }
    // The register column (an index into TraineeColumns()) each file column goes to, -1 for a
    // column left out. Two file columns never go to the same register column.
    const QList<int> &columnMatch() const { return m_match; }
    // Sends a file column to a register column (-1 leaves it out); a file column that went there
    // before is left out instead. Any plan made earlier must be made again.
    void matchColumn(int fileColumn, int traineeColumn);
    // The non-empty titles of the columns left out.
    QStringList ignoredTitles() const;
    // Later sheets of the workbook left out because their titles differ from the first sheet's.
    const QStringList &leftOutSheets() const { return m_rows.leftOutSheets(); }

    // Data rows (below the title row).
    int rowCount() const { return m_rows.rowCount() - 1; }
    qint64 sheetRowNumber(int row) const { return m_rows.sheetRowNumber(row + 1); }
    QStringView cell(int row, int fileColumn) const { return m_rows.cell(row + 1, fileColumn); }

    // Decides for every data row against the register as it is now: added (an empty 学员编号 gets
    // the number the record form would propose at that moment) or refused with its reason.
    // False with a message when the register cannot be read.
    bool plan(DatabaseConnection &connection, QString *error);
    int acceptedCount() const { return int(m_accepted.size()); }
    const QList<Refusal> &refusals() const { return m_refusals; }
    // The 29 texts of the n-th row to be added, in column order.
    QStringList acceptedTexts(int n) const;

    enum class Outcome { Written, Stopped, Failed };
    // Adds the planned rows in file order, in one transaction that waits its turn behind every
    // other writer of trainees, after planning again inside it: rows that another writer took
    // meanwhile (their 学员编号, or the same trainee) are refused then, and refusals() says so.
    // progress is told of the rows written, and of the wait (WaitingForOtherWriter); when it asks
    // to stop, nothing is written.
    Outcome write(DatabaseConnection &connection, const WorkProgress &progress, QString *error);

private:
    // "第N行", with the sheet's name before it for a row of a later sheet.
    QString rowPlace(int row) const;
    // The key of a data row's texts in the register columns it fills, 学员编号 left out.
    QString otherTextsKey(int row) const;
    // When some row brings no 学员编号: the registered trainees by the same key, with their
    // 学员编号. False when the register cannot be read.
    bool readRegisteredRows(DatabaseConnection &connection, int numberColumn, QHash<QString, QString> *rows) const;

    struct Accepted
    {
        int row;
        QString number;
    };

    SheetRows m_rows;
    QStringList m_titles;
    QList<int> m_match;
    std::vector<Accepted> m_accepted;
    QList<Refusal> m_refusals;
};

// The refused row's place for the operator: "第N行", with the sheet's name before it for a row
// of a later sheet.
QString RefusalPlace(const TraineeImport::Refusal &refusal);

// The same for a 行号 cell of a list of refusals: the number alone for a row of the first sheet.
QString RefusalRowCell(const TraineeImport::Refusal &refusal);

// Writes the refused rows (row number, 学员编号, reason) as an .xlsx workbook at path.
bool SaveRefusals(const QList<TraineeImport::Refusal> &refusals, const QString &path, QString *error);

} // namespace vanteo
