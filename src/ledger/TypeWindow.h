#pragma once

#include "ledger/EntryStore.h"

#include <QAbstractTableModel>
#include <QDialog>


namespace vanteo {

// A side's type list in a one-column grid: every edit, added row and removed row is stored at
// once. A list that could not be read when the grid opened, or since, is not edited.
class TypeListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    TypeListModel(EntryStore &store, const LedgerSide &side, QObject *parent = nullptr);

    bool isOpen() const;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    bool appendType();
    bool removeType(int row);

Q_SIGNALS:
    // A name was stored shorter than it was typed: a list holds 20 bytes a name.
    void nameCut(const QString &typed, const QString &stored);

private:
    void reload();

    EntryStore &m_store;
    const LedgerSide &m_side;
    bool m_open = false;
    QStringList m_names;
};

// "收入类型管理" / "支出类型管理": edits one side's type list of the register's ledger.
class TypeWindow : public QDialog
{
    Q_OBJECT

public:
    TypeWindow(const LedgerSide &side, EntryStore &store, QWidget *owner = nullptr);

private:
    TypeListModel *m_model;
};

} // namespace vanteo
