#pragma once

#include "ledger/LedgerFiles.h"
#include "lists/ListRow.h"

#include <QWidget>

#include <optional>
#include <vector>


class QComboBox;
class QLineEdit;

namespace vanteo {

class DatePopup;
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
    // From now on the page works on the entry file of the register at registerPath, taking over
    // the shared file of older versions when the register has none (a failure is reported). The
    // list is loaded by loadList().
    void setRegister(const QString &registerPath);
    // Refills the list from the entry file and recomputes the page's total and the balance; a
    // damaged file is reported and counts nothing.
    void loadList();
    // Empties the entry file, then shows what it holds: nothing, or after a refused clear
    // (reported) the entries still in it.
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
    // Refills the list from the entry file without a message; what the file was found to be.
    EntryFileContents::State reloadList();
    // The entry file, opened; when it is missing it is created, the list reloaded, and nothing
    // is given: the operator repeats the action. The same when the list does not show the file.
    bool openEntryFile(RecordFile &file);
    QString entryFileName() const;
    // A write or delete the entry file refused.
    void reportFileNotChanged();
    void reportFileNotOpened();
    // The balance rule for an amount added or modified: whether the totals cover it.
    bool balanceCovers(float amount) const;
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
    DatePopup *m_datePicker = nullptr;
    QStringList m_typeList;
    QString m_entryPath;
    // The list shows every record of the entry file, so its rows can say which record they are.
    bool m_listShowsFile = false;
    // Identity of each entry shown (its row's item value), in file order: an entry's record
    // number is its place here.
    std::vector<int> m_liveIds;
    int m_nextId = 1;
    bool m_sortAscending = false;
};

} // namespace vanteo
