#pragma once

#include "ledger/EntryStore.h"
#include "lists/ListRow.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>


class QComboBox;
class QLineEdit;

namespace vanteo {

class DatePopup;
class LedgerTotals;
class RecordListModel;
class RecordListView;

// Page "收入详单" or "支出详单": the input row and the list of the register's entries, kept by
// an EntryStore (a file beside a register file, or tables of an intake on a server). Each list
// row stays tied to the entry it shows, whatever order a header click put the rows in.
class LedgerPage : public QWidget
{
    Q_OBJECT

public:
    LedgerPage(const LedgerSide &side, LedgerTotals &totals, QWidget *parent = nullptr);

    RecordListView *list() const { return m_list; }
    const LedgerSide &side() const { return m_side; }
    // The ledger of the register set last; null before one is set.
    EntryStore *store() const { return m_store.get(); }

    // Refills the type selector from the register's type list.
    void loadTypes();
    // From now on the page works on the ledger of the register at registerPath (a file, or an
    // intake's address), a file taking over the shared file of older versions when the register
    // has none (a failure is reported), and the type selector is refilled. The list is loaded by
    // loadList().
    void setRegister(const QString &registerPath);
    // Refills the list from the stored entries and recomputes the page's total and the balance;
    // entries that cannot be read are reported and count nothing.
    void loadList();
    // Empties the side, then shows what it holds: nothing, or after a refused clear (reported)
    // the entries still in it.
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
    // Refills the list from the store without a message; what the entries were found to be.
    EntryFileContents::State reloadList();
    // Whether the list shows every stored entry, so its rows can say which entry they are;
    // when not, the list is reloaded (a failure reported) and the operator repeats the action.
    bool listShowsEntries();
    // Says what an outcome other than Done means and, when the stored entries differ from the
    // list, shows them. True for Done.
    bool accepted(EntryStore::Outcome outcome);
    void reportFileNotChanged();
    void reportFileNotOpened();
    // The balance rule for an amount added or modified, against the shown totals.
    bool balanceCovers(float amount) const;
    // The entry a row shows, as the store gave it.
    const StoredEntry &shownEntry(int row) const;
    ListRow entryRow(int number, const QString &amount, const QString &type, const QString &time, const QString &remark, int id);
    // The selected row when it shows an entry that may be changed now; else -1, after saying why
    // (noneMessage when no row is selected).
    int entryRowToChange(const QString &noneMessage);
    // The file position (from 1) of the entry a row shows.
    int recordNumber(int row) const;
    void rowClicked(int row);
    void addToTotal(float delta);
    void sortByColumn(int column);
    void summaryRows(std::vector<ListRow> &rows);
    // Puts the trainee fees the totals now hold into the summary rows.
    void showTraineeFees();
    // Asks whether the entry a row shows is to be deleted, naming it.
    bool deleteConfirmed(int row);

    const LedgerSide &m_side;
    LedgerTotals &m_totals;
    RecordListModel *m_model = nullptr;
    RecordListView *m_list = nullptr;
    QComboBox *m_typeBox = nullptr;
    QLineEdit *m_amountBox = nullptr;
    QLineEdit *m_timeBox = nullptr;
    QLineEdit *m_remarkBox = nullptr;
    DatePopup *m_datePicker = nullptr;
    QStringList m_typeList;
    std::unique_ptr<EntryStore> m_store;
    // The list shows every stored entry, so its rows can say which entry they are.
    bool m_listShowsFile = false;
    // Identity of each entry shown (its row's item value), in stored order: an entry's place
    // (a file's record number) is its place here.
    std::vector<int> m_liveIds;
    std::unordered_map<int, StoredEntry> m_shown;
    int m_nextId = 1;
    bool m_sortAscending = false;
};

} // namespace vanteo
