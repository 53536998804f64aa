#include "legacy/ConversionPrompt.h"

#include "legacy/JetFile.h"
#include "legacy/LegacyConverter.h"
#include "ui/MessageBox.h"

#include <QFileInfo>
#include <QProgressDialog>

namespace vanteo {

// The old program's registers are Access files under the same kind of name. The operator decides
// whether one is turned into ours; true when path now holds a register of our own.
bool OfferLegacyConversion(QWidget *parent, const QString &path)
{
    const QString title = QStringLiteral("数据库格式转换");
    const QString name = QFileInfo(path).fileName();
    if (const QString problem = JetFile::inspect(path).problem(); !problem.isEmpty()) {
        MessageBox::show(parent, QStringLiteral("「%1」是旧版程序的数据库文件，但无法转换：%2\n\n原文件没有任何改动。").arg(name, problem),
                         title, MessageBox::Icon::Warning);
        return false;
    }
    const QString backup = QFileInfo(LegacyBackupPath(path)).fileName();
    const auto answer = MessageBox::show(
        parent,
        QStringLiteral("「%1」是旧版程序的数据库文件，本程序不能直接打开。\n\n"
                       "可以把它转换为新格式：学员资料和用户（连同原来的密码）都会转过来，"
                       "转换后的数据库仍叫「%1」，原文件保留为「%2」。\n\n是否继续？")
            .arg(name, backup),
        title, MessageBox::Icon::Information, MessageBox::Buttons::YesNo);
    if (answer != MessageBox::Answer::Yes)
        return false;
    // The windows keep working while the old file is read; the operator sees the rows come in and
    // can stop, which leaves everything as it was.
    QProgressDialog progress(parent);
    progress.setObjectName(QStringLiteral("转换进度"));
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setCancelButtonText(QStringLiteral("取消"));
    progress.setRange(0, 0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(0);
    const auto showRows = [&](qint64 rows) {
        progress.setLabelText(QStringLiteral("正在读取「%1」……\n已读取 %2 行").arg(name).arg(rows));
    };
    showRows(0);
    JetReadControl control;
    QObject::connect(&progress, &QProgressDialog::canceled, &control, &JetReadControl::cancel);
    QObject::connect(&control, &JetReadControl::rowsRead, &progress, showRows);
    progress.show();
    JetReadOptions options;
    options.control = &control;
    QString error;
    const bool converted = ConvertInPlace(path, &error, nullptr, options);
    progress.hide();
    if (!converted && control.isCancelled())
        return false;
    if (!converted) {
        MessageBox::show(parent, QStringLiteral("「%1」转换失败：%2\n\n原文件没有任何改动。").arg(name, error), title,
                         MessageBox::Icon::Warning);
        return false;
    }
    return true;
}

} // namespace vanteo
