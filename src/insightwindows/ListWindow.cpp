/*
 * Builds the shared frame of the report windows. A top row holds a subclass's own controls, the
 * list view sits over a RecordListModel, and a bottom row holds the summary label and three
 * buttons. Export and print are only passed on as signals carrying the model or the view.
 * Subclasses supply rows through showRows and text through setSummary.
 */
#include "insightwindows/ListWindow.h"

#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"
#include "ui/ScreenPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vanteo {

ListWindow::ListWindow(const QString &title, const QStringList &columnTitles, QWidget *parent)
    : QDialog(parent), m_model(new RecordListModel(columnTitles, this)), m_list(new RecordListView(m_model, this)),
      m_topRow(new QHBoxLayout), m_summary(new QLabel(this))
{
    setObjectName(title);
    setWindowTitle(title);
    // Closing deletes the window together with its model and view. Anything handed these pointers
    // through the signals must not keep them past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // A window of its own, not one held over the main window: a trainee asked from it is shown
    // on the form, which must be able to come in front of it.
    setWindowFlags(Qt::Window);
    PlaceWindow(this, QSize(900, 520));
    m_list->setObjectName(QStringLiteral("列表"));
    m_summary->setObjectName(QStringLiteral("概要"));
    m_summary->setWordWrap(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_summary, 1);
    // Each button is named 按钮 plus its caption, for example 按钮导出. Buttons are added after the
    // summary, so they appear at the right in call order.
    const auto button = [this, buttons](const QString &caption) {
        auto *created = new QPushButton(caption, this);
        created->setObjectName(QStringLiteral("按钮") + caption);
        created->setAutoDefault(false);
        buttons->addWidget(created);
        return created;
    };
    connect(button(QStringLiteral("导出")), &QPushButton::clicked, this, [this] { Q_EMIT exportRequested(m_model); });
    connect(button(QStringLiteral("打印")), &QPushButton::clicked, this, [this] { Q_EMIT printRequested(m_list); });
    connect(button(QStringLiteral("关闭")), &QPushButton::clicked, this, &QDialog::close);
    connect(m_list, &RecordListView::listDoubleClicked, this, [this] {
        const int row = m_list->selectedRow();
        // Nothing is sent when no row is selected, or when the row's record id is zero or less,
        // meaning the row is tied to no record.
        if (row >= 0 && m_model->row(row).recordId > 0)
            Q_EMIT traineeRequested(m_model->row(row).recordId);
    });

    auto *layout = new QVBoxLayout(this);
    // The top row is added first so that it sits above the list.
    layout->addLayout(m_topRow);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
}

QString ListWindow::summary() const
{
    return m_summary->text();
}

void ListWindow::setSummary(const QString &text)
{
    m_summary->setText(text);
}

void ListWindow::showRows(const std::vector<std::pair<qint64, QStringList>> &rows)
{
    std::vector<ListRow> listRows;
    listRows.reserve(rows.size());
    // Each row takes its record id, then its cells in the given order.
    for (const auto &[recordId, cells] : rows) {
        ListRow row;
        row.recordId = recordId;
        for (const QString &cell : cells)
            row.append(cell);
        listRows.push_back(std::move(row));
    }
    m_model->setRows(std::move(listRows));
    // Columns are refitted after every replacement, so widths follow the new contents.
    m_list->fitAllColumns();
}

} // namespace vanteo
