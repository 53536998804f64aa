/*
 * A modal dialog defining one computed column. The name and formula are typed, and column
 * references can be appended from the combo box. confirm checks both before accepting, so the
 * caller reads column() only after exec() returned Accepted.
 */
#include "reports/FormulaWindow.h"

#include "reports/FormulaModule.h"
#include "ui/MessageBox.h"
#include "ui/Named.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vanteo {

FormulaWindow::FormulaWindow(const QStringList &printedTitles, QWidget *parent)
    : QDialog(parent),
      m_name(named<QLineEdit>(QStringLiteral("新列名编辑框"))),
      m_references(named<QComboBox>(QStringLiteral("列内容"))),
      m_formula(named<QLineEdit>(QStringLiteral("公式编辑框")))
{
    setObjectName(QStringLiteral("公式设置"));
    setWindowTitle(QStringLiteral("公式设置"));
    setModal(true);

    m_references->addItems(printedTitles);
    m_references->setCurrentIndex(-1); // a reference goes in only when the operator picks one
    QPushButton *ok = NamedButton(QStringLiteral("确定"), QStringLiteral("确定"));
    QPushButton *cancel = NamedButton(QStringLiteral("取消"), QStringLiteral("取消"));

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("新增列名:")), 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("相关计算列:")), 1, 0);
    fields->addWidget(m_references, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("公式:")), 2, 0);
    fields->addWidget(m_formula, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(new QLabel(QStringLiteral("运算符号说明：“+”、“-”、“*”、“/”、括号嵌套。")));
    layout->addWidget(new QLabel(QStringLiteral("公式样式:[第一列]*12(52+13)/(14-3)-[第三列]")));
    layout->addLayout(buttons);
    resize(420, 0);

    // activated fires on every choice the operator makes, even of the item already current, so the
    // same reference can be appended twice.
    connect(m_references, &QComboBox::activated, this, &FormulaWindow::referenceChosen);
    connect(ok, &QPushButton::clicked, this, &FormulaWindow::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_name->setFocus();
}

CustomColumn FormulaWindow::column() const
{
    return {m_name->text(), m_formula->text()};
}

void FormulaWindow::referenceChosen(int index)
{
    // Appends at the end of the formula, not at the cursor; e.g. formula "2*" and title "A" give
    // "2*[A]".
    m_formula->setText(m_formula->text() + QLatin1Char('[') + m_references->itemText(index) + QLatin1Char(']'));
    m_formula->setFocus();
    // Moves the cursor past the new reference without selecting, so typing continues the formula.
    m_formula->end(false);
}

void FormulaWindow::confirm()
{
    if (m_name->text().isEmpty() || m_formula->text().isEmpty()) {
        MessageBox::show(this, QStringLiteral("自定义列标题或者公式填写错误！"), QStringLiteral("提示"),
                         MessageBox::Icon::Error);
        return;
    }
    QString failure;
    // The module checks the formula with each [title] read as 5. A non-empty failure means the
    // module did not load, so its reason is shown; an empty one means the formula itself is wrong.
    if (!ValidateFormulaByModule(m_formula->text(), &failure)) {
        if (!failure.isEmpty())
            MessageBox::show(this, failure, QStringLiteral("提示"), MessageBox::Icon::Warning);
        else
            MessageBox::show(this, QStringLiteral("公式设置有误！"), QStringLiteral("提示"), MessageBox::Icon::Information);
        m_formula->setFocus();
        return;
    }
    accept();
}

} // namespace vanteo
