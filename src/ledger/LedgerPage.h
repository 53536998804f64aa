#pragma once

#include "ledger/LedgerFiles.h"
#include "lists/ListRow.h"

#include <QWidget>

#include <optional>
#include <vector>

class QCalendarWidget;
class QComboBox;
class QLineEdit;

namespace vanteo {

class LedgerTotals;
class RecordFile;
class ReportListModel;
class ReportListView;

// Page "收入详单" or "支出详单": the input row, the list of entries and their file. Each list
// row stays tied to the record it shows, whatever order a header click put the rows in.
class LedgerPage : public QWidget
{
    Q_OBJECT

public:
    LedgerPage(const LedgerSide &side, LedgerTotals &totals, QWidget *parent = nullptr);

    ReportListView *list() const { return m_list; }
    const LedgerSide &side() const { return m_side; }

    // Refills the type selector from the type file.
    void loadTypes();
    // Refills the list from the entry file and recomputes the page's total.
    void loadList();
    // Empties the entry file and the list (the income list keeps its two summary rows).
    void clearEntries();

    void addEntry();
    void modifyEntry();
    void deleteEntry();

Q_SIGNALS:
    // The type window of this side is to open; the selector is refilled afterwards.
    void manageTypesRequested();
    void printRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Input
    {
        QString type;
        float amount;
    };
    void buildControls();
    // Runs the checks of the input row; nothing when one fails (its message was shown).
    std::optional<Input> checkedInput();
    // The entry file, opened; when it is missing it is created, the list reloaded, and nothing
    // is given: the operator repeats the action.
    bool openEntryFile(RecordFile &file);
    // A write or delete the entry file refused.
    void reportFileNotChanged();
    ListRow entryRow(int number, const QString &amount, const QString &type, const QString &time, const QString &remark, int id);
    // The selected row, or -1 after the message for none.
    int selectedRow(const QString &noneMessage);
    bool isSummaryRow(int row) const;
    // The file position (from 1) of the entry a row shows.
    int recordNumber(int row) const;
    void rowClicked(int row);
    void addToTotal(float delta);
    void sortByColumn(int column);
    void summaryRows(std::vector<ListRow> &rows);

    const LedgerSide &m_side;
    LedgerTotals &m_totals;
    ReportListModel *m_model = nullptr;
    ReportListView *m_list = nullptr;
    QComboBox *m_typeBox = nullptr;
    QLineEdit *m_amountBox = nullptr;
    QLineEdit *m_timeBox = nullptr;
    QLineEdit *m_remarkBox = nullptr;
    QCalendarWidget *m_datePicker = nullptr;
    QStringList m_typeList;
    // Identity of each entry shown (its row's item value), in file order: an entry's record
    // number is its place here.
    std::vector<int> m_liveIds;
    int m_nextId = 1;
    bool m_sortAscending = false;
};

} // namespace vanteo
