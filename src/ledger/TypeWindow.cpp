/*
 * Shows one side's type list from an EntryStore as a one-column table in a modal dialog, and
 * writes each edit, added row and removed row to the store at once. Every change goes to the store
 * first, then reload() resets the model from a fresh typeNames() read, so the grid shows the list
 * as the store last returned it rather than as typed. m_open gates all of this: once a read
 * returns nothing, cells stop being editable and every write returns false. The dialog's buttons
 * call the model's appendType() and removeType(), and the model's nameCut signal raises a notice
 * with the shortened name.
 */
#include "ledger/TypeWindow.h"

#include "ui/MessageBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vanteo {

TypeListModel::TypeListModel(EntryStore &store, const LedgerSide &side, QObject *parent)
    : QAbstractTableModel(parent), m_store(store), m_side(side)
{
    // m_open must be true before reload(), or reload() would skip the read; reload() then sets it
    // from whether typeNames() returned a list.
    m_open = true;
    reload();
    // A missing list is made empty by the first read, which gives nothing; the second reads it.
    if (!m_open) {
        m_open = true;
        reload();
    }
}

bool TypeListModel::isOpen() const
{
    return m_open;
}

void TypeListModel::reload()
{
    // The reset brackets both the clear and the read, so attached views drop their rows and
    // indexes even when the read fails and the list stays empty.
    beginResetModel();
    m_names.clear();
    // While the model is closed, reload() only empties it and never asks the store again.
    if (m_open) {
        const std::optional<QStringList> names = m_store.typeNames(m_side);
        // A list damaged while the window is open is left alone from then on.
        m_open = names.has_value();
        m_names = names.value_or(QStringList());
    }
    endResetModel();
}

int TypeListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_names.size());
}

int TypeListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant TypeListModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && (role == Qt::DisplayRole || role == Qt::EditRole))
        return m_names.value(index.row());
    return {};
}

QVariant TypeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // The vertical header numbers rows from 1, so section 0 shows 1.
    return orientation == Qt::Horizontal ? QVariant(m_side.typeField) : QVariant(section + 1);
}

Qt::ItemFlags TypeListModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | (m_open ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool TypeListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_open)
        return false;
    // The store writes by row position. Reading back afterwards and comparing with the typed text
    // is how truncation is detected: twelve two-byte characters would come back as ten and raise
    // nameCut with both texts.
    const bool written = m_store.setTypeName(m_side, index.row(), value.toString());
    reload(); // shows the text as stored, cut to its width
    if (written && m_names.value(index.row()) != value.toString())
        Q_EMIT nameCut(value.toString(), m_names.value(index.row()));
    return written;
}

bool TypeListModel::appendType()
{
    // A closed model never calls the store, but it still reloads.
    const bool appended = m_open && m_store.appendType(m_side);
    reload();
    return appended;
}

bool TypeListModel::removeType(int row)
{
    // The range check keeps bad rows away from the store; with no current cell the window passes
    // row -1, which is rejected here.
    if (!m_open || row < 0 || row >= rowCount())
        return false;
    const bool removed = m_store.removeType(m_side, row);
    reload();
    return removed;
}

TypeWindow::TypeWindow(const LedgerSide &side, EntryStore &store, QWidget *owner)
    : QDialog(owner), m_model(new TypeListModel(store, side, this))
{
    setObjectName(side.typeWindowCaption);
    setWindowTitle(side.typeWindowCaption);
    setModal(true);
    resize(300, 360);

    auto *grid = new QTableView;
    grid->setObjectName(QStringLiteral("表格_消费类型"));
    grid->setModel(m_model);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);

    auto *add = new QPushButton(QStringLiteral("添加一行"));
    add->setObjectName(QStringLiteral("按钮添加类型"));
    auto *remove = new QPushButton(QStringLiteral("删除此行"));
    remove->setObjectName(QStringLiteral("按钮删除类型"));
    auto *confirm = new QPushButton(QStringLiteral("确认"));
    confirm->setObjectName(QStringLiteral("按钮1"));
    // With auto-default off, pressing Enter while a cell is being edited does not press one of
    // these buttons.
    for (QPushButton *button : {add, remove, confirm})
        button->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(confirm);
    auto *layout = new QVBoxLayout(this);
    // The notice appears only when both reads in the model's constructor failed.
    if (!m_model->isOpen())
        layout->addWidget(new QLabel(store.typesNotOpenedText(side)));
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);

    connect(m_model, &TypeListModel::nameCut, this, [this](const QString &, const QString &stored) {
        MessageBox::show(this, QStringLiteral("类型名称最多20个字节(10个汉字)，已截短保存为“%1”。").arg(stored), QStringLiteral("操作提示"),
                         MessageBox::Icon::Information);
    });
    connect(add, &QPushButton::clicked, this, [this, grid] {
        if (m_model->appendType()) {
            // The appended row is taken to be the last one after the reload; its editor is opened
            // so the new name can be typed at once.
            const QModelIndex added = m_model->index(m_model->rowCount() - 1, 0);
            grid->setCurrentIndex(added);
            grid->edit(added);
        }
    });
    connect(remove, &QPushButton::clicked, this, [this, grid] { m_model->removeType(grid->currentIndex().row()); });
    // Confirm only closes the dialog, because every change is already stored.
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace vanteo
