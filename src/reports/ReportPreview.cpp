#include "reports/ReportPreview.h"

#include "reports/ReportRenderer.h"
#include "ui/Dialogs.h"
#include "ui/MessageBox.h"
#include "ui/ProgressWindow.h"
#include "ui/ScreenPlacement.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

#include <memory>

namespace vanteo {

namespace {

void SaveAsPdf(QWidget *preview, const ReportGrid &grid)
{
    // The name comes back ending in .pdf, replacing a file only when asked.
    const QString path = Dialogs::getSaveFileName(preview, QStringLiteral("保存为PDF文件"), QDir::homePath(),
                                                  QStringLiteral("PDF文件(*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    bool written = false;
    bool cancelled = false;
    {
        ProgressWindow progress(preview, QStringLiteral("保存为PDF文件"), QStringLiteral("正在生成报表…"),
                                ProgressWindow::Stop::Allowed);
        written = WriteReportPdf(grid, path, &error, progress.callback());
        cancelled = progress.cancelled();
    }
    if (written)
        MessageBox::show(preview, QStringLiteral("PDF文件已保存：%1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
                         QStringLiteral("操作提示"), MessageBox::Icon::Information);
    else if (cancelled)
        MessageBox::show(preview, QStringLiteral("已取消保存，没有写入PDF文件."), QStringLiteral("操作提示"),
                         MessageBox::Icon::Information);
    else
        MessageBox::show(preview, QStringLiteral("PDF文件保存失败：") + error, QStringLiteral("错误"),
                         MessageBox::Icon::Error);
}

} // namespace

QPrintPreviewDialog *ShowReportPreview(ReportGrid grid, QWidget *parent)
{
    // The grid and the printer live as long as the preview: the connection below owns them and
    // goes when the preview is deleted on closing.
    auto report = std::make_shared<const ReportGrid>(std::move(grid));
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    ApplyPageSettings(*report, *printer);

    auto *preview = new QPrintPreviewDialog(printer.get(), parent, Qt::Window);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowTitle(ReportPreviewTitle);
    // Painting every page of a long list takes a while, for the preview as for the printer; a
    // half-painted preview or print job is no use, so this one cannot be stopped.
    // The preview drops its old pages when painting starts: nothing may paint them while the
    // progress window lets events through.
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview, [report, printer, preview](QPrinter *target) {
        // Made first: a window made inside a widget whose updates are off would not paint either.
        ProgressWindow progress(preview->isVisible() ? preview : preview->parentWidget(), ReportPreviewTitle,
                                QStringLiteral("正在生成报表…"), ProgressWindow::Stop::NotAllowed);
        const bool updates = preview->updatesEnabled();
        preview->setUpdatesEnabled(false);
        RenderReport(*report, *target, progress.callback());
        preview->setUpdatesEnabled(updates);
    });

    if (auto *toolBar = preview->findChild<QToolBar *>()) {
        toolBar->addSeparator();
        QAction *savePdf = toolBar->addAction(QStringLiteral("保存为PDF"));
        savePdf->setObjectName(QStringLiteral("保存为PDF"));
        savePdf->setToolTip(QStringLiteral("把报表保存为PDF文件"));
        QObject::connect(savePdf, &QAction::triggered, preview, [preview, report] { SaveAsPdf(preview, *report); });
    }
    PlaceWindow(preview, QSize(900, 700));
    preview->show();
    return preview;
}

} // namespace vanteo
