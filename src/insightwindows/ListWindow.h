#pragma once

#include <QDialog>
#include <QStringList>

#include <utility>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace vanteo {

class RecordListModel;
class RecordListView;

// A window around one report list, non-modal, with 导出, 打印 and 关闭 under it. Exporting and
// printing go the way of every list (the main window answers the requests); a double-click on
// a row asks for that row's trainee.
class ListWindow : public QDialog
{
    Q_OBJECT

public:
    ListWindow(const QString &title, const QStringList &columnTitles, QWidget *parent);

    RecordListView *list() const { return m_list; }
    // The line above the list that says what it holds.
    QString summary() const;

Q_SIGNALS:
    void exportRequested(vanteo::RecordListModel *list);
    void printRequested(vanteo::RecordListView *list);
    void traineeRequested(qint64 recordId);

protected:
    // Room above the list for a window's own controls.
    QHBoxLayout *topRow() const { return m_topRow; }
    void setSummary(const QString &text);
    // Replaces the rows: each a record's 编号 and its cells.
    void showRows(const std::vector<std::pair<qint64, QStringList>> &rows);

private:
    RecordListModel *m_model;
    RecordListView *m_list;
    QHBoxLayout *m_topRow;
    QLabel *m_summary;
};

} // namespace vanteo
