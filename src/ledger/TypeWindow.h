#pragma once

#include "ledger/LedgerFiles.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <memory>

namespace vanteo {

// The type file in a one-column grid: every edit, added row and removed row is written to the
// file at once. The file stays open while the grid lives.
class TypeFileModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    TypeFileModel(const QString &path, const QString &field, QObject *parent = nullptr);
    ~TypeFileModel() override;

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
    // A name was stored shorter than it was typed: the file holds 20 bytes a name.
    void nameCut(const QString &typed, const QString &stored);

private:
    void reload();

    QString m_field;
    std::unique_ptr<RecordFile> m_file;
    QStringList m_names;
};

// "收入类型管理" / "支出类型管理": edits one type file.
class TypeWindow : public QDialog
{
    Q_OBJECT

public:
    TypeWindow(const LedgerSide &side, QWidget *owner = nullptr);

private:
    TypeFileModel *m_model;
};

} // namespace vanteo
