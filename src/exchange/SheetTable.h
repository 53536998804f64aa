#pragma once

#include "data/WorkProgress.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>

namespace vanteo {

// The text of one cell as a cell source gives it: a string it made, or a view of a text it
// holds (which must stay unchanged while the table is written), so that a list's own texts are
// written without a string per cell.
class SheetCell
{
public:
    SheetCell(QString made) : m_made(std::move(made)), m_view(m_made) {}
    SheetCell(QStringView held) : m_view(held) {}
    SheetCell(const SheetCell &other) : m_made(other.m_made), m_view(other.m_made.isNull() ? other.m_view : m_made) {}
    SheetCell &operator=(const SheetCell &) = delete;
    QStringView text() const { return m_view; }

private:
    QString m_made;
    QStringView m_view;
};

// A list as the workbook writers see it: the column titles and a cell source that is asked
// for each cell once, in row order. The writers never need a copy of the whole list, so a
// 100,000-row list model can be exported straight from its rows.
struct SheetTable
{
    QStringList titles;
    int rowCount = 0;
    // The text of a list cell (row 0 is the first list row, not the title row).
    std::function<SheetCell(int row, int column)> cell;
    // Told of the rows handled (a writer may pass over the rows twice, so total is its own
    // count); when it returns false the writer stops and fails as on a refused write.
    WorkProgress progress = {};
};

// Excel stores at most this many characters in one cell.
inline constexpr int MaxCellTextLength = 32767;

// The writers' words for the operator, in the program's language: whatever the library or the
// system says in English stays out of them.
inline QString WorkbookWriteFailedText()
{
    return QStringLiteral("写入文件失败，磁盘可能已满或没有写入权限。");
}
inline QString CannotCreateFileText(const QString &path)
{
    return QStringLiteral("无法在文件夹「%1」中创建文件，文件夹可能不存在或没有写入权限。")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}
inline QString CannotReplaceFileText(const QString &path)
{
    return QStringLiteral("无法替换文件「%1」，它可能正被其他程序使用或没有写入权限。").arg(QDir::toNativeSeparators(path));
}
inline QString ExportStoppedText()
{
    return QStringLiteral("导出已取消。");
}
// listRow from 1; 0 for the column's title.
inline QString CellTooLongText(int listRow, int column)
{
    const QString where = listRow == 0 ? QStringLiteral("第 %1 列的标题").arg(column)
                                       : QStringLiteral("列表第 %1 行第 %2 列的文字").arg(listRow).arg(column);
    return QStringLiteral("%1超过 %2 个字符，表格的一个单元格放不下。").arg(where).arg(MaxCellTextLength);
}
inline QString TooManyColumnsText(int most, int columns)
{
    return QStringLiteral("表格最多只能有 %1 列，列表有 %2 列。").arg(most).arg(columns);
}

} // namespace vanteo
