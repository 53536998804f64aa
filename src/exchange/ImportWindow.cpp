/*
 * Runs a trainee import as a two-page dialog over one TraineeImport, which holds all the state.
 * The first page pairs each file column with a register column through a combo box and previews
 * the first rows. The second page shows the result of planning and the refusals, and its start
 * button writes the trainees. Each combo change goes to TraineeImport, and the whole preview is
 * then redrawn from its matches. The summary is rebuilt by planning again on every "next", so a
 * match changed after going back is taken into account. run opens the file and reads it before the
 * window is built.
 */
#include "exchange/ImportWindow.h"

#include "data/TraineeColumns.h"
#include "exchange/SpreadsheetFile.h"
#include "ui/Dialogs.h"
#include "ui/MessageBox.h"
#include "ui/Named.h"
#include "ui/ProgressWindow.h"
#include "ui/ScreenPlacement.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vanteo {

namespace {

// Shared by the window title, the open-file dialog and the progress window.
const QString Title = QStringLiteral("导入Excel");

// Builds a read-only table with one column per title and no row-number header; callers set the row
// count.
QTableWidget *table(const QString &name, const QStringList &titles)
{
    auto *widget = named<QTableWidget>(name, 0, int(titles.size()));
    widget->setHorizontalHeaderLabels(titles);
    widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    widget->verticalHeader()->hide();
    return widget;
}

// The table takes ownership of the item once setItem is called.
QTableWidgetItem *item(const QString &text)
{
    return new QTableWidgetItem(text);
}

} // namespace

// The match page must be added first and the summary page second, because showSummary and the back
// button switch pages by index 1 and 0. fillPreview runs last because it needs both tables that
// buildMatchPage creates.
ImportWindow::ImportWindow(QWidget *parent, DatabaseConnection &connection, TraineeImport import, const QString &fileName)
    : QDialog(parent), m_connection(connection), m_import(std::move(import))
{
    setObjectName(QStringLiteral("导入窗口"));
    setWindowTitle(Title);
    PlaceWindow(this, QSize(760, 520));
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildMatchPage(fileName));
    m_pages->addWidget(buildSummaryPage());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    fillPreview();
}

QWidget *ImportWindow::buildMatchPage(const QString &fileName)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    QString fileLine = QStringLiteral("文件：%1（共 %2 行学员）").arg(QDir::toNativeSeparators(fileName)).arg(m_import.rowCount());
    if (const QStringList leftOut = m_import.leftOutSheets(); !leftOut.isEmpty())
        fileLine += QStringLiteral("\n工作表“%1”的栏目与第一张工作表不同，没有读入。").arg(leftOut.join(QStringLiteral("”、“")));
    auto *fileLabel = named<QLabel>(QStringLiteral("导入文件说明"));
    fileLabel->setText(fileLine + QStringLiteral("\n请核对每一栏导入到登记册的哪一栏，不需要的栏选“（不导入）”。"));
    layout->addWidget(fileLabel);

    // Entry 0 is the "not imported" choice, so a combo index is the match plus one: match -1 shows
    // entry 0, and match 2 shows entry 3.
    QStringList choices{QStringLiteral("（不导入）")};
    for (const TraineeColumn &column : TraineeColumns())
        choices.append(column.listTitle);
    m_matches = table(QStringLiteral("导入栏目对应"), {QStringLiteral("文件中的栏目"), QStringLiteral("导入到")});
    m_matches->setRowCount(int(m_import.titles().size()));
    for (int c = 0; c < m_import.titles().size(); ++c) {
        m_matches->setItem(c, 0, item(m_import.titles()[c]));
        auto *choice = named<QComboBox>(QStringLiteral("导入栏目%1").arg(c + 1));
        choice->addItems(choices);
        choice->setCurrentIndex(m_import.columnMatch()[c] + 1);
        // activated fires only on the clerk's choice, not on setCurrentIndex, so fillPreview's own
        // updates of the combos do not call back here.
        connect(choice, &QComboBox::activated, this, [this, c](int index) {
            m_import.matchColumn(c, index - 1);
            fillPreview(); // another column may have lost its match
        });
        m_matches->setCellWidget(c, 1, choice);
    }
    m_matches->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    // The preview's columns carry the file's titles in file order, which is the same order as the
    // rows of the match table.
    m_preview = table(QStringLiteral("导入预览"), m_import.titles());
    auto *lists = new QHBoxLayout;
    lists->addWidget(m_matches, 1);
    lists->addWidget(m_preview, 2);
    layout->addLayout(lists);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *next = NamedButton(QStringLiteral("按钮导入下一步"), QStringLiteral("下一步"));
    QPushButton *cancel = NamedButton(QStringLiteral("按钮导入取消"), QStringLiteral("取消"));
    buttons->addWidget(next);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(next, &QPushButton::clicked, this, &ImportWindow::showSummary);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return page;
}

QWidget *ImportWindow::buildSummaryPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_summary = named<QLabel>(QStringLiteral("导入汇总"));
    layout->addWidget(m_summary);
    m_refusals = table(QStringLiteral("导入拒绝清单"), {QStringLiteral("行号"), QStringLiteral("学员编号"), QStringLiteral("原因")});
    m_refusals->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_refusals);

    auto *buttons = new QHBoxLayout;
    // showSummary finds this button and the start button by these object names, so the names must
    // stay in step with that lookup.
    QPushButton *save = NamedButton(QStringLiteral("按钮保存拒绝清单"), QStringLiteral("保存拒绝清单…"));
    buttons->addWidget(save);
    buttons->addStretch();
    QPushButton *back = NamedButton(QStringLiteral("按钮导入上一步"), QStringLiteral("上一步"));
    QPushButton *start = NamedButton(QStringLiteral("按钮开始导入"), QStringLiteral("开始导入"));
    QPushButton *cancel = NamedButton(QStringLiteral("按钮导入汇总取消"), QStringLiteral("取消"));
    buttons->addWidget(back);
    buttons->addWidget(start);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &ImportWindow::saveRefusals);
    connect(back, &QPushButton::clicked, this, [this] { m_pages->setCurrentIndex(0); });
    connect(start, &QPushButton::clicked, this, &ImportWindow::startImport);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return page;
}

// The first rows, each cell under its file title; a column left out shows greyed.
void ImportWindow::fillPreview()
{
    // Every combo is set again from TraineeImport, because matching one column can take the match
    // from another. A row with no combo is skipped when the qobject_cast fails.
    for (int c = 0; c < m_import.columnMatch().size(); ++c)
        if (auto *choice = qobject_cast<QComboBox *>(m_matches->cellWidget(c, 1)))
            choice->setCurrentIndex(m_import.columnMatch()[c] + 1);
    // Shows at most PreviewRows rows: a file of 7 rows shows 7, and one of 500 shows 20.
    const int rows = std::min(PreviewRows, m_import.rowCount());
    m_preview->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < m_import.titles().size(); ++c) {
            QTableWidgetItem *cell = item(m_import.cell(r, c).toString());
            // A negative match means the column is left out.
            if (m_import.columnMatch()[c] < 0)
                cell->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
            m_preview->setItem(r, c, cell);
        }
    }
}

// Plans against the database each time this page is entered. On failure the clerk stays on the
// match page and sees the message.
void ImportWindow::showSummary()
{
    QString error;
    if (!m_import.plan(m_connection, &error)) {
        MessageBox::show(this, error, QStringLiteral("导入失败"), MessageBox::Icon::Warning);
        return;
    }
    const QList<TraineeImport::Refusal> &refusals = m_import.refusals();
    QString summary = QStringLiteral("将导入 %1 名学员，拒绝 %2 行。").arg(m_import.acceptedCount()).arg(refusals.size());
    if (const QStringList ignored = m_import.ignoredTitles(); !ignored.isEmpty())
        summary += QStringLiteral("\n不导入的栏目：%1").arg(ignored.join(QStringLiteral("、")));
    m_summary->setText(summary);
    // The refusal table is refilled in full, which drops the rows from an earlier visit.
    m_refusals->setRowCount(int(refusals.size()));
    for (int r = 0; r < refusals.size(); ++r) {
        m_refusals->setItem(r, 0, item(RefusalRowCell(refusals[r])));
        m_refusals->setItem(r, 1, item(refusals[r].number));
        m_refusals->setItem(r, 2, item(refusals[r].reason));
    }
    // Saving needs at least one refusal, and starting needs at least one accepted trainee.
    findChild<QPushButton *>(QStringLiteral("按钮保存拒绝清单"))->setEnabled(!refusals.isEmpty());
    findChild<QPushButton *>(QStringLiteral("按钮开始导入"))->setEnabled(m_import.acceptedCount() > 0);
    m_pages->setCurrentIndex(1);
}

void ImportWindow::saveRefusals()
{
    const QString path = Dialogs::getSaveFileName(this, QStringLiteral("保存拒绝清单"), QString(),
                                                  QStringLiteral("电子表格(*.xlsx)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    if (!SaveRefusals(m_import.refusals(), path, &error)) {
        MessageBox::show(this, QStringLiteral("保存失败，文件没有写成：%1").arg(error), QStringLiteral("保存失败"),
                         MessageBox::Icon::Warning);
        return;
    }
    MessageBox::show(this, QStringLiteral("拒绝清单已保存到「%1」.").arg(QDir::toNativeSeparators(path)),
                     QStringLiteral("保存成功"), MessageBox::Icon::Information);
}

void ImportWindow::startImport()
{
    QString error;
    TraineeImport::Outcome outcome;
    // The write may refuse more rows than the plan did when another session took their trainees in
    // between, and the difference from this count is reported afterwards. For example, 3 rows
    // refused at planning and 5 after writing gives 2.
    const qsizetype previewRefusals = m_import.refusals().size();
    {
        ProgressWindow progress(this, Title, QStringLiteral("正在导入…"), ProgressWindow::Stop::Allowed);
        outcome = m_import.write(m_connection, progress.callback(), &error);
    }
    // After a stop or a failure the dialog stays open, so the clerk can go back or start again.
    if (outcome == TraineeImport::Outcome::Stopped) {
        MessageBox::show(this, QStringLiteral("已取消导入，没有加入任何学员."), QStringLiteral("操作提示"),
                         MessageBox::Icon::Information);
        return;
    }
    if (outcome == TraineeImport::Outcome::Failed) {
        MessageBox::show(this, error, QStringLiteral("导入失败"), MessageBox::Icon::Warning);
        return;
    }
    QString done = QStringLiteral("恭喜你,导入成功：加入了 %1 名学员.").arg(m_import.acceptedCount());
    if (const qsizetype taken = m_import.refusals().size() - previewRefusals; taken > 0)
        done += QStringLiteral("\n预览之后，另一台电脑或另一个窗口已加入了其中 %1 行的学员（或用了它们的学员编号），这些行没有再导入。")
                    .arg(taken);
    MessageBox::show(this, done, QStringLiteral("导入成功"), MessageBox::Icon::Information);
    // Closing with accept makes run return true.
    accept();
}

bool ImportWindow::run(QWidget *parent, DatabaseConnection &connection, const QString &directory)
{
    const QString path = Dialogs::getOpenFileName(parent, Title, directory, ImportFileFilter());
    // Cancelling the file dialog returns false without opening a window.
    if (path.isEmpty())
        return false;
    TraineeImport import;
    QString error;
    if (!import.read(path, &error)) {
        MessageBox::show(parent, error, QStringLiteral("导入失败"), MessageBox::Icon::Warning);
        return false;
    }
    // Only the file name, without its directory, is shown on the match page.
    ImportWindow window(parent, connection, std::move(import), QFileInfo(path).fileName());
    return window.exec() == QDialog::Accepted;
}

} // namespace vanteo
