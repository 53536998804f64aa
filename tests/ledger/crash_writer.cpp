// Appends income entries to a record file until it is killed, the way the ledger does: open,
// append one entry, close. Entry n holds 类型n, n, 2024-01-n and 备注n; its number is printed
// once appendRecord has returned true, so the test knows which entries must survive a kill.
#include "ledger/RecordFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using vanteo::RecordFile;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: crash_writer FILE\n");
        return 2;
    }
    const QString path = QFile::decodeName(argv[1]);
    const QList<RecordFile::Field> fields{
        {QStringLiteral("收入类型"), RecordFile::FieldType::Text, 20},
        {QStringLiteral("收入金额"), RecordFile::FieldType::Number, 0},
        {QStringLiteral("收入时间"), RecordFile::FieldType::Text, 20},
        {QStringLiteral("备注信息"), RecordFile::FieldType::Text, 50},
    };

    for (;;) {
        RecordFile file;
        if (!file.open(path)) {
            // Only a missing file may be made anew; one that will not open must stay as it is.
            if (QFile::exists(path) || !RecordFile::create(path, fields) || !file.open(path)) {
                std::fprintf(stderr, "cannot open %s\n", argv[1]);
                return 3;
            }
        }
        const int n = file.recordCount() + 1;
        const QString s = QString::number(n);
        if (!file.appendRecord({QStringLiteral("类型") + s, n, QStringLiteral("2024-01-") + s, QStringLiteral("备注") + s})) {
            std::fprintf(stderr, "append %d failed\n", n);
            return 4;
        }
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}
