/*
 * Builds the modal switch dialog: a combo box of register files followed by server intakes, a
 * label naming the open register, and a confirm button. Picking an item stores it in m_pending and
 * enables the button. Clicking the button copies m_pending into m_choice and accepts, so m_choice
 * is set only through the button.
 */
#include "maintenance/SwitchDatabaseWindow.h"

#include "data/DatabaseTemplate.h"
#include "data/RegisterAddress.h"
#include "data/ServerRegisters.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vanteo {

SwitchDatabaseWindow::SwitchDatabaseWindow(const QString &currentFile, QWidget *owner)
    : QDialog(owner), m_databases(new QComboBox), m_confirm(new QPushButton(QStringLiteral("确认切换")))
{
    setObjectName(QStringLiteral("数据库切换窗口"));
    setWindowTitle(QStringLiteral("数据库切换窗口"));
    setModal(true);

    auto *prompt = new QLabel(QStringLiteral("请选择需要切换的数据库"));
    prompt->setObjectName(QStringLiteral("标签1"));
    m_databases->setObjectName(QStringLiteral("组合框1"));
    // File entries carry no item data; the index handler relies on that empty data to tell a file
    // from an intake.
    m_databases->addItems(ListDatabaseFiles());
    // The intakes of the school's servers follow the files, carrying their addresses.
    for (const RegisterAddress &intake : SchoolIntakes())
        m_databases->addItem(intake.displayName(), intake.text());
    // The box starts with nothing selected. The handler is connected only later, so nothing
    // becomes pending and the button stays disabled until the operator picks.
    m_databases->setCurrentIndex(-1);
    auto *current = new QLabel;
    current->setObjectName(QStringLiteral("标签当前数据库"));
    // findText matches the shown text, so currentFile can be a file name or an intake's shown
    // name; an empty currentFile marks nothing.
    if (const int at = m_databases->findText(currentFile); !currentFile.isEmpty() && at >= 0) {
        QFont bold = m_databases->font();
        bold.setBold(true);
        m_databases->setItemData(at, bold, Qt::FontRole);
        m_databases->setItemData(at, QStringLiteral("当前正在使用的数据库"), Qt::ToolTipRole);
        current->setText(QStringLiteral("当前数据库：%1").arg(currentFile));
    }
    m_confirm->setObjectName(QStringLiteral("按钮1"));
    m_confirm->setEnabled(false);

    auto *frame = new QGroupBox(QStringLiteral("切换数据库"));
    auto *inner = new QVBoxLayout(frame);
    inner->addWidget(prompt);
    inner->addWidget(m_databases);
    inner->addWidget(current);
    inner->addWidget(m_confirm, 0, Qt::AlignRight);
    (new QVBoxLayout(this))->addWidget(frame);
    setMinimumWidth(320);

    connect(m_databases, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        const QString address = m_databases->itemData(index).toString();
        // An intake yields its stored address, a file its shown name.
        m_pending = address.isEmpty() ? m_databases->itemText(index) : address;
        m_confirm->setEnabled(true);
    });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        m_choice = m_pending;
        // The button is disabled before accept so a second click cannot confirm again.
        m_confirm->setEnabled(false);
        accept();
    });
}

} // namespace vanteo
