#include "legacy/ConversionPrompt.h"

#include "legacy/JetFile.h"
#include "legacy/LegacyConverter.h"
#include "ui/MessageBox.h"

#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>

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
    QString error;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool converted = ConvertInPlace(path, &error);
    QGuiApplication::restoreOverrideCursor();
    if (!converted) {
        MessageBox::show(parent, QStringLiteral("「%1」转换失败：%2\n\n原文件没有任何改动。").arg(name, error), title,
                         MessageBox::Icon::Warning);
        return false;
    }
    return true;
}

} // namespace vanteo
