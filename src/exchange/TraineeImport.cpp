/*
 * Turns rows read from a spreadsheet into trainees for the register table 学员管理. setRows takes the
 * first row as titles and matches each title to a register column, and matchColumn lets the
 * operator change a match. plan checks the data rows against the register's current 学员编号 values.
 * It sorts them into m_accepted (the row and the number it will get) and m_refusals (with a
 * reason). write plans again inside a serialized transaction and inserts the accepted rows through
 * one prepared statement. Any change of rows or matching clears the plan, so plan must run again
 * before acceptedTexts or write.
 */
#include "exchange/TraineeImport.h"

#include "data/Conversions.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "data/TextRowWriter.h"
#include "data/TraineeColumns.h"
#include "exchange/SpreadsheetFile.h"
#include "exchange/XlsxModule.h"
#include "register/StudentFields.h"
#include "register/StudentNumber.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>

namespace vanteo {

namespace {

// plan, otherTextsKey, readRegisteredRows, acceptedTexts and write all treat this register column
// apart from the others.
constexpr int NumberColumn = 0; // 学员编号 in TraineeColumns()

bool failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// The register column a title names: its list title or its column name, blanks around ignored.
int columnOfTitle(const QString &title)
{
    // Only surrounding blanks are dropped, so a difference in inner spaces means no match. The
    // result is -1 when no register column has this title.
    const QString wanted = title.trimmed();
    const QList<TraineeColumn> &columns = TraineeColumns();
    for (int i = 0; i < columns.size(); ++i)
        if (wanted == columns[i].listTitle || wanted == columns[i].name)
            return i;
    return -1;
}

// Characters as the register counts them: one for a character outside the BMP.
qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    // Skipping low surrogates counts each surrogate pair once. For example, three BMP characters
    // and one emoji have size 5 but count 4.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text[i].isLowSurrogate())
            ++count;
    return count;
}

// The key of a row's texts in the given columns, for telling the same trainee again.
QString rowKey(const std::vector<QStringView> &texts)
{
    QString key;
    for (const QStringView text : texts) {
        key += text;
        // The separator keeps texts apart: ["ab","c"] and ["a","bc"] give different keys.
        key += QChar(0x1f); // a separator no cell holds
    }
    return key;
}

} // namespace

bool TraineeImport::read(const QString &path, QString *error)
{
    SheetRows rows;
    if (!ReadSpreadsheet(path, rows, error))
        return false;
    return setRows(std::move(rows), error);
}

bool TraineeImport::setRows(SheetRows rows, QString *error)
{
    // The old rows, titles and plan are replaced before any check, so even a failed call leaves
    // nothing of the previous file.
    m_rows = std::move(rows);
    m_titles.clear();
    m_match.clear();
    m_accepted.clear();
    m_refusals.clear();
    if (m_rows.rowCount() == 0)
        return failWith(error, QStringLiteral("文件中没有任何内容，没有可导入的学员。"));
    // Row 0 is the title row. Its cell count fixes m_titles and m_match at one entry per file
    // column.
    for (int c = 0; c < m_rows.cellCount(0); ++c) {
        m_titles.append(m_rows.cell(0, c).toString());
        const int column = columnOfTitle(m_titles.last());
        m_match.append(m_match.contains(column) ? -1 : column); // the first of two same titles counts
    }
    // An empty title row gives an empty m_match, which all_of also treats as having no match.
    if (std::all_of(m_match.cbegin(), m_match.cend(), [](int column) { return column < 0; }))
        return failWith(error, QStringLiteral("文件第一行没有学员列表的栏目标题（如“学员编号”“姓名”），无法导入。"));
    // rowCount() leaves out the title row, so a file holding only titles ends here.
    if (rowCount() == 0)
        return failWith(error, QStringLiteral("文件中只有栏目标题，没有学员可以导入。"));
    return true;
}

void TraineeImport::matchColumn(int fileColumn, int traineeColumn)
{
    if (fileColumn < 0 || fileColumn >= m_match.size())
        return;
    // Taking traineeColumn away from any other file column keeps two file columns from sharing one
    // register column.
    if (traineeColumn >= 0)
        for (int &column : m_match)
            if (column == traineeColumn)
                column = -1;
    // An index at or past TraineeColumnCount leaves the column out rather than pointing outside
    // TraineeColumns().
    m_match[fileColumn] = traineeColumn < TraineeColumnCount ? traineeColumn : -1;
    // The matching changed, so the plan is dropped.
    m_accepted.clear();
    m_refusals.clear();
}

QStringList TraineeImport::ignoredTitles() const
{
    QStringList titles;
    for (int c = 0; c < m_titles.size(); ++c)
        if (m_match[c] < 0 && !m_titles[c].trimmed().isEmpty())
            titles.append(m_titles[c]);
    return titles;
}

bool TraineeImport::plan(DatabaseConnection &connection, QString *error)
{
    // The plan starts empty, so a failed read below leaves no half-built lists.
    m_accepted.clear();
    m_refusals.clear();
    RecordSet records(connection);
    if (!records.open(QStringLiteral("select 学员编号 from 学员管理"), RecordSet::Source::Statement))
        return failWith(error, QStringLiteral("无法读取登记册中的学员编号。"));
    QSet<QString> registered;
    registered.reserve(records.recordCount());
    for (; !records.atEnd(); records.moveNext())
        registered.insert(records.field(0));
    QString newest;
    const QString proposed = ProposedStudentNumber(records);
    if (proposed.isNull())
        return failWith(error, QStringLiteral("无法读取登记册中的学员编号。"));
    // This is -1 when no file column goes to 学员编号, and then every row takes a proposed number.
    const int numberColumn = int(m_match.indexOf(NumberColumn));
    QHash<QString, QString> registeredRows; // the texts of the other columns → 学员编号
    // readRegisteredRows reads the register only when some row lacks its own number.
    if (!readRegisteredRows(connection, numberColumn, &registeredRows))
        return failWith(error, QStringLiteral("无法读取登记册中的学员。"));
    QHash<QString, int> earlier; // 学员编号 → the row that brings it in
    earlier.reserve(rowCount());
    m_accepted.reserve(size_t(rowCount()));
    const QList<TraineeColumn> &columns = TraineeColumns();
    // These two register columns are looked up by name. Their non-empty cells must pass
    // IsFeeAmount.
    const int feeColumn = TraineeColumnIndex(QStringLiteral("交费金额"));
    const int miscFeeColumn = TraineeColumnIndex(QStringLiteral("学杂费"));

    for (int row = 0; row < rowCount(); ++row) {
        bool empty = true;
        QString reason;
        // Only the first problem found in a row is kept, because each check first tests
        // reason.isEmpty().
        for (int c = 0; c < m_match.size(); ++c) {
            if (m_match[c] < 0)
                continue;
            const QStringView text = cell(row, c);
            empty = empty && text.isEmpty();
            const TraineeColumn &column = columns[m_match[c]];
            // size() is tested first because characterCount never exceeds it. The character walk
            // runs only when the UTF-16 length is already over the limit.
            if (reason.isEmpty() && text.size() > column.maxLength && characterCount(text) > column.maxLength)
                reason = QStringLiteral("“%1”有%2个字，超过了%3个字").arg(column.listTitle).arg(characterCount(text)).arg(column.maxLength);
            // row + 1, because m_rows counts the title row and this loop does not.
            if (reason.isEmpty() && m_rows.lostDigits(row + 1, c))
                reason = QStringLiteral("“%1”在文件中是超过15位的数字，末几位已经丢失，请把这一栏设为文本后重新填写")
                             .arg(column.listTitle);
            if (reason.isEmpty() && (m_match[c] == feeColumn || m_match[c] == miscFeeColumn) && !text.isEmpty()
                && !IsFeeAmount(text))
                reason = QStringLiteral("“%1”不是金额：“%2”").arg(column.listTitle, text);
        }
        // A row whose matched cells are all empty is skipped without a refusal and without taking
        // a number.
        if (empty)
            continue; // a row with nothing for the register is no trainee
        const QStringView given = numberColumn >= 0 ? cell(row, numberColumn) : QStringView();
        // Until a row is added, the register's own newest trainee decides the proposed number.
        const QString number = !given.isEmpty() ? given.toString() : newest.isNull() ? proposed : NextStudentNumber(newest);
        if (reason.isEmpty() && registered.contains(number))
            reason = QStringLiteral("学员编号已在登记册中");
        // Without a number of its own, a row is told by its texts: the same trainee is not added
        // again under a new number (a file imported twice).
        if (reason.isEmpty() && given.isEmpty())
            if (const auto found = registeredRows.constFind(otherTextsKey(row)); found != registeredRows.cend())
                reason = QStringLiteral("与登记册中学员编号“%1”的学员相同").arg(found.value());
        // earlier holds only accepted rows, so two refused rows with the same number do not refuse
        // each other.
        if (reason.isEmpty())
            if (const auto found = earlier.constFind(number); found != earlier.cend())
                reason = QStringLiteral("学员编号与%1重复").arg(rowPlace(found.value()));
        if (!reason.isEmpty()) {
            m_refusals.append({sheetRowNumber(row), number, reason, m_rows.sheetName(row + 1)});
            continue;
        }
        // Remembered so that any later row with the same number is refused and names this row's
        // place.
        earlier.insert(number, row);
        m_accepted.push_back({row, number});
        newest = number;
    }
    return true;
}

QString TraineeImport::otherTextsKey(int row) const
{
    std::vector<QStringView> texts;
    // The texts follow file column order and skip 学员编号. readRegisteredRows selects its columns
    // with the same walk over m_match, so both sides build keys in the same order.
    for (int c = 0; c < m_match.size(); ++c)
        if (m_match[c] >= 0 && m_match[c] != NumberColumn)
            texts.push_back(cell(row, c));
    return rowKey(texts);
}

bool TraineeImport::readRegisteredRows(DatabaseConnection &connection, int numberColumn, QHash<QString, QString> *rows) const
{
    // The loop stops at the first row with an empty number. When no column brings numbers at all,
    // the register is read at once.
    bool numberless = numberColumn < 0;
    for (int row = 0; row < rowCount() && !numberless; ++row)
        numberless = cell(row, numberColumn).isEmpty();
    if (!numberless)
        return true; // every row is told by its number
    // Field 0 of the select is 学员编号, the value stored in the hash. The other fields follow m_match
    // as otherTextsKey does.
    QStringList names{DatabaseConnection::quoteName(TraineeColumns()[NumberColumn].name)};
    for (const int column : m_match)
        if (column >= 0 && column != NumberColumn)
            names.append(DatabaseConnection::quoteName(TraineeColumns()[column].name));
    RecordSet records(connection);
    if (!records.open(QStringLiteral("select %1 from 学员管理").arg(names.join(u',')), RecordSet::Source::Statement))
        return false;
    // fields owns each record's strings, so texts can view them while rowKey builds the key.
    std::vector<QString> fields(size_t(names.size() - 1));
    std::vector<QStringView> texts(fields.size());
    for (; !records.atEnd(); records.moveNext()) {
        for (size_t i = 0; i < fields.size(); ++i) {
            fields[i] = records.field(int(i) + 1);
            texts[i] = fields[i];
        }
        // When two registered trainees have the same texts, the later record replaces the earlier
        // one in the hash, so the refusal names only one of them.
        rows->insert(rowKey(texts), records.field(0));
    }
    return true;
}

QStringList TraineeImport::acceptedTexts(int n) const
{
    const Accepted &accepted = m_accepted[size_t(n)];
    QStringList texts(TraineeColumnCount, QStringLiteral("")); // what the file lacks is stored as empty text
    for (int c = 0; c < m_match.size(); ++c)
        if (const QStringView text = cell(accepted.row, c); m_match[c] >= 0 && !text.isEmpty())
            texts[m_match[c]] = text.toString();
    // Set last, so a proposed number fills a 学员编号 the file left empty.
    texts[NumberColumn] = accepted.number;
    return texts;
}

TraineeImport::Outcome TraineeImport::write(DatabaseConnection &connection, const WorkProgress &progress, QString *error)
{
    // The same turn as every other write of trainees: another desk's import or save waits for
    // this one, and this one for theirs.
    bool stoppedWaiting = false;
    // The callback runs while another writer holds the turn. Returning false gives up the wait,
    // and stoppedWaiting tells that apart from a failure.
    const bool begun = connection.beginSerialWrite(QStringLiteral("学员管理"), [&] {
        stoppedWaiting = !ContinueWork(progress, WaitingForOtherWriter, 0);
        return !stoppedWaiting;
    });
    if (!begun) {
        if (stoppedWaiting)
            return Outcome::Stopped;
        failWith(error, QStringLiteral("无法写入登记册（%1），没有导入任何学员。").arg(connection.failureText()));
        return Outcome::Failed;
    }
    // Every failure after the transaction begins rolls back first, so no row of the import
    // remains.
    const auto fail = [&](const QString &message) {
        connection.rollback();
        failWith(error, message);
        return Outcome::Failed;
    };
    // Planned again in the write's turn: what another writer added meanwhile is refused now, by
    // the same rules as in the preview.
    if (!plan(connection, error))
        return fail(error ? *error : QString());
    // The count is fixed after planning again, so it may be lower than the preview's.
    const int plannedCount = acceptedCount();

    // One statement prepared once for every row, bound straight from the file's cells: a
    // string and a variant per value cost more than the insert itself.
    const std::unique_ptr<TextRowWriter> insert = PrepareTextRowWriter(connection.database(), InsertStudentStatement());
    if (!insert)
        return fail(QStringLiteral("无法写入登记册，没有导入任何学员。"));
    std::vector<QStringView> values(static_cast<std::size_t>(TraineeColumnCount));
    for (int n = 0; n < plannedCount; ++n) {
        // Progress is reported at row 0 and then every RowsPerProgressReport rows. Stopping rolls
        // back the rows already inserted.
        if (n % RowsPerProgressReport == 0 && !ContinueWork(progress, n, plannedCount)) {
            connection.rollback();
            return Outcome::Stopped;
        }
        const Accepted &accepted = m_accepted[size_t(n)];
        // The values are reset on every row, so cells of the previous row never carry over into a
        // column this file does not fill.
        std::fill(values.begin(), values.end(), QStringView()); // what the file lacks is stored as empty text
        for (int c = 0; c < m_match.size(); ++c)
            if (m_match[c] >= 0)
                values[size_t(m_match[c])] = cell(accepted.row, c);
        values[NumberColumn] = accepted.number;
        if (!insert->write(values))
            return fail(QStringLiteral("%1写入登记册失败（%2），没有导入任何学员。").arg(rowPlace(accepted.row), connection.failureText(insert->errorCode(), insert->errorText())));
    }
    // A last report at the full count gives one more chance to stop before the commit.
    if (!ContinueWork(progress, plannedCount, plannedCount)) {
        connection.rollback();
        return Outcome::Stopped;
    }
    // A failed commit also goes through fail, which rolls back.
    if (!connection.commit())
        return fail(QStringLiteral("无法写入登记册（%1），没有导入任何学员。").arg(connection.failureText()));
    return Outcome::Written;
}

QString RefusalPlace(const TraineeImport::Refusal &refusal)
{
    const QString place = QStringLiteral("第%1行").arg(refusal.sheetRow);
    return refusal.sheet.isEmpty() ? place : QStringLiteral("工作表“%1”%2").arg(refusal.sheet, place);
}

QString RefusalRowCell(const TraineeImport::Refusal &refusal)
{
    return refusal.sheet.isEmpty() ? QString::number(refusal.sheetRow) : RefusalPlace(refusal);
}

QString TraineeImport::rowPlace(int row) const
{
    // The Refusal holds only the place fields, so messages and refusal lists word a place the same
    // way.
    return RefusalPlace({sheetRowNumber(row), {}, {}, m_rows.sheetName(row + 1)});
}

bool SaveRefusals(const QList<TraineeImport::Refusal> &refusals, const QString &path, QString *error)
{
    // Three columns and one row per refusal. Each cell is produced on demand by the callback.
    const SheetTable table{{QStringLiteral("行号"), QStringLiteral("学员编号"), QStringLiteral("原因")},
                           int(refusals.size()), [&refusals](int row, int column) {
                               const TraineeImport::Refusal &refusal = refusals[row];
                               return column == 0 ? RefusalRowCell(refusal)
                                                  : column == 1 ? refusal.number : refusal.reason;
                           }};
    return WriteXlsxByModule(table, path, error);
}

} // namespace vanteo
