#include "ledger/TypeWindow.h"

#include "data/RunDirectory.h"
#include "ledger/RecordFile.h"
#include "ui/MessageBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vanteo {

TypeFileModel::TypeFileModel(const QString &path, const QString &field, QObject *parent)
    : QAbstractTableModel(parent), m_field(field), m_file(std::make_unique<RecordFile>())
{
    m_file->open(path);
    reload();
}

TypeFileModel::~TypeFileModel() = default;

bool TypeFileModel::isOpen() const
{
    return m_file->isOpen();
}

void TypeFileModel::reload()
{
    beginResetModel();
    m_names.clear();
    if (m_file->isOpen()) {
        const std::optional<QList<QVariantList>> records = m_file->readAll();
        // A file damaged while the window is open is left alone from then on.
        if (!records)
            m_file->close();
        for (const QVariantList &record : records.value_or(QList<QVariantList>()))
            m_names.append(record.value(0).toString());
    }
    endResetModel();
}

int TypeFileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

int TypeFileModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant TypeFileModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && (role == Qt::DisplayRole || role == Qt::EditRole))
        return m_names.value(index.row());
    return {};
}

QVariant TypeFileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    return orientation == Qt::Horizontal ? QVariant(m_field) : QVariant(section + 1);
}

Qt::ItemFlags TypeFileModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | (m_file->isOpen() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool TypeFileModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_file->isOpen())
        return false;
    m_file->goTo(index.row() + 1);
    const bool written = m_file->write(m_field, value.toString());
    reload(); // shows the text as stored, cut to its width
    if (written && m_names.value(index.row()) != value.toString())
        Q_EMIT nameCut(value.toString(), m_names.value(index.row()));
    return written;
}

bool TypeFileModel::appendType()
{
    const bool appended = m_file->isOpen() && m_file->appendBlank();
    reload();
    return appended;
}

bool TypeFileModel::removeType(int row)
{
    if (!m_file->isOpen() || row < 0 || row >= rowCount())
        return false;
    m_file->goTo(row + 1);
    const bool removed = m_file->deleteCurrent();
    reload();
    return removed;
}

TypeWindow::TypeWindow(const LedgerSide &side, QWidget *owner)
    : QDialog(owner), m_model(new TypeFileModel(RunDirectoryFile(side.typeFile), side.typeField, this))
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
    for (QPushButton *button : {add, remove, confirm})
        button->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(confirm);
    auto *layout = new QVBoxLayout(this);
    if (!m_model->isOpen())
        layout->addWidget(new QLabel(QStringLiteral("类型文件 %1 无法打开，不能编辑。").arg(side.typeFile)));
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);

    connect(m_model, &TypeFileModel::nameCut, this, [this](const QString &, const QString &stored) {
        MessageBox::show(this, QStringLiteral("类型名称最多20个字节(10个汉字)，已截短保存为“%1”。").arg(stored), QStringLiteral("操作提示"),
                         MessageBox::Icon::Information);
    });
    connect(add, &QPushButton::clicked, this, [this, grid] {
        if (m_model->appendType()) {
            const QModelIndex added = m_model->index(m_model->rowCount() - 1, 0);
            grid->setCurrentIndex(added);
            grid->edit(added);
        }
    });
    connect(remove, &QPushButton::clicked, this, [this, grid] { m_model->removeType(grid->currentIndex().row()); });
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace vanteo
