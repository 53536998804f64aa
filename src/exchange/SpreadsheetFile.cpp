/*
 * Picks the reader for an import file by its content rather than its name. The first eight bytes
 * are compared with the two workbook signatures and the path goes to the .xlsx or .xls reader. A
 * file named .xlsx or .xls that matches neither is refused as damaged. Anything else is read whole
 * and parsed as CSV. Every refusal fills the optional error text and returns false.
 */
#include "exchange/SpreadsheetFile.h"

#include "exchange/CsvFileReader.h"
#include "exchange/SheetRows.h"
#include "exchange/XlsFileReader.h"
#include "exchange/XlsxModule.h"

#include <QFile>
#include <QFileInfo>

namespace vanteo {

namespace {

// A CSV file is read whole; beyond this it is surely no list of trainees.
constexpr qint64 MaxCsvBytes = qint64(512) << 20;

// Lets callers pass a null error pointer, and always returns false so that a refusal fits in one
// return statement.
bool failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

QString ImportFileFilter()
{
    return QStringLiteral("电子表格或CSV文件(*.xls *.xlsx *.csv);;电子表格(*.xls);;电子表格(*.xlsx);;CSV文件(*.csv)");
}

bool ReadSpreadsheet(const QString &path, SheetRows &rows, QString *error)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("无法打开这个文件，请检查文件是否存在、能否读取。"));
    if (file.size() == 0)
        return failWith(error, QStringLiteral("这个文件是空的（0字节），没有可导入的内容。"));
    // peek leaves the read position at the start, so readAll below still gets every byte.
    const QByteArray head = file.peek(8);
    if (head.startsWith("PK\x03\x04"))
        return ReadXlsxByModule(path, rows, error);
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return ReadXls(path, rows, error);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xlsx" || suffix == u"xls")
        return failWith(error, QStringLiteral("文件已损坏，无法读取（不是完整的Excel工作簿）。"));
    // The size is checked before readAll so that an oversized file is never loaded. 512 shifted
    // left by 20 is 536,870,912 bytes.
    if (file.size() > MaxCsvBytes)
        return failWith(error, QStringLiteral("文件太大，无法导入，请分成几个较小的文件。"));
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size())
        return failWith(error, QStringLiteral("无法读取这个文件：%1").arg(file.errorString()));
    return ReadCsv(bytes, rows, error);
}

} // namespace vanteo
