#pragma once

#include "register/StudentList.h"

#include <QVariantList>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vanteo {

class DatabaseConnection;
class RecordSet;
class RecordListModel;
class RecordListView;

// Page "学员资料": the query bar over the trainee list `超级列表框1`.
class StudentListPage : public QWidget
{
    Q_OBJECT

public:
    // Enough rows for the first screen of the list, read before the window answers again.
    static constexpr int FirstScreenRows = 1000;
    // Rows read in one go while the rest of the list comes in: a few tens of milliseconds.
    static constexpr int RowsPerStep = 20000;

    StudentListPage(DatabaseConnection &connection, RecordSet &records, QWidget *parent = nullptr);

    RecordListModel *model() const { return m_model; }
    RecordListView *list() const { return m_list; }

    // Lists every trainee of the open register.
    void loadStudentList();
    // Fills the list from the open record set, shown from its first row: its first rows at once, the rest while the
    // window goes on answering; once all are read, closes the set and shows the statistics.
    void fillStudentList();
    // Re-applies the hidden columns kept in the settings file.
    void applyHiddenColumns();
    // Shows or hides the busy picture over the list.
    void setBusy(bool busy);
    // Fills the two field boxes of the query bar from the trainee table's field names.
    void loadQueryFields();
    // The query bar's by-condition controls shown, the by-time ones hidden.
    void showConditionQuery();
    // The by-time controls shown, the by-condition ones hidden.
    void showTimeQuery();
    // "查询": lists the trainees matching the bar's condition.
    void runQuery();
    // Lists again what the list shows, every trainee or the query run last, after another desk
    // changed the register. This desk's view stays: the sort, the selected trainee (by 编号), the
    // top row on show, the horizontal scroll and every column's width (hidden columns too); a
    // column only grows where a longer text now needs it.
    void reloadKeepingView();
    // Whether the list shows every trainee, not a query's.
    bool listsWholeRegister() const { return m_listsWholeRegister; }

    // The column tools: sort by, hide, and show all columns of the list.
    void sortBySelectedColumn();
    void hideSelectedColumn();
    void showAllColumns();

    // The column whose header was clicked last, or -1.
    int selectedHeaderColumn() const { return m_selectedHeaderColumn; }
    void setSelectedHeaderColumn(int column) { m_selectedHeaderColumn = column; }

Q_SIGNALS:
    // Page "学员资料" is to be made current.
    void mainPageRequested();
    void statisticsShown(const vanteo::RegisterStatistics &statistics);
    void columnMenuRequested();
    void rowMenuRequested();
    void viewRequested();

private:
    void buildQueryBar();
    bool headerColumnChosen();
    // Reads the next rows of the list's snapshot (the rest, for readRestOfList).
    void readNextRows();
    void readRestOfList();
    void finishFill();

    DatabaseConnection &m_connection;
    RecordSet &m_records;
    RecordListModel *m_model;
    RecordListView *m_list;
    int m_selectedHeaderColumn = -1;
    // Flips before each sort: ascending when it is then true.
    bool m_sortAscending = false;
    // The column the list was sorted by since it was filled, or -1.
    int m_sortedColumn = -1;
    // The query whose rows the list shows, when it does not show the whole register.
    QString m_queryText;
    QVariantList m_queryValues;

    QGroupBox *m_queryFrame = nullptr;
    QLabel *m_conditionLabel = nullptr;
    QComboBox *m_fieldBox = nullptr;
    QLabel *m_equalsLabel = nullptr;
    QLineEdit *m_valueBox = nullptr;
    QPushButton *m_queryButton = nullptr;
    QLabel *m_timeLabel = nullptr;
    QComboBox *m_dateFieldBox = nullptr;
    QDateEdit *m_fromDate = nullptr;
    QLabel *m_dashLabel = nullptr;
    QDateEdit *m_toDate = nullptr;
    QWidget *m_busyPicture = nullptr;
    QTimer *m_fillTimer = nullptr;
    // The list's columns were fitted to its first rows only.
    bool m_fittedToFirstRows = false;
    bool m_listsWholeRegister = false;
};

} // namespace vanteo
