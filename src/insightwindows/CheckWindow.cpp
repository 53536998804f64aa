/*
 * Fills the data check window. runChecks calls CheckRegister for the current date and turns each
 * RegisterProblem into a six-cell row keyed by its record id, so a double-click in ListWindow can
 * ask for that trainee. The checks run once in the constructor and again on each press of 重新检查.
 */
#include "insightwindows/CheckWindow.h"

#include "data/TraineeColumns.h"
#include "insight/TraineeChecks.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>

namespace vanteo {

CheckWindow::CheckWindow(DatabaseConnection &connection, QWidget *parent)
    : ListWindow(QStringLiteral("数据检查"),
                 {QStringLiteral("编号"), QStringLiteral("学员编号"), QStringLiteral("姓名"), QStringLiteral("栏目"),
                  QStringLiteral("问题"), QStringLiteral("说明")},
                 parent),
      m_connection(connection)
{
    auto *again = new QPushButton(QStringLiteral("重新检查"), this);
    again->setObjectName(QStringLiteral("按钮重新检查"));
    // Without this, Enter in the dialog could set off a fresh check through the default button.
    again->setAutoDefault(false);
    topRow()->addWidget(again);
    // The stretch after the button keeps it at the left of the top row.
    topRow()->addStretch(1);
    connect(again, &QPushButton::clicked, this, &CheckWindow::runChecks);
    runChecks();
}

void CheckWindow::runChecks()
{
    bool read = false;
    // The date is read on each run, so a window left open past midnight checks against the new
    // day.
    const QList<RegisterProblem> problems = CheckRegister(m_connection, QDate::currentDate(), &read);
    std::vector<std::pair<qint64, QStringList>> rows;
    rows.reserve(std::size_t(problems.size()));
    for (const RegisterProblem &found : problems)
        rows.emplace_back(found.recordId,
                          QStringList{QString::number(found.recordId), found.traineeNumber, found.name,
                                      TraineeColumns().at(found.problem.column).name, ProblemCodeText(found.problem.code),
                                      found.problem.explanation});
    // Replaces earlier results even when the read failed, in which case the list becomes empty.
    showRows(rows);
    // The read failure is tested first, because a failed read also leaves the problem list empty.
    if (!read)
        setSummary(QStringLiteral("无法读取学员资料，请检查数据库."));
    else if (problems.isEmpty())
        setSummary(QStringLiteral("没有发现问题."));
    else
        setSummary(QStringLiteral("共发现 %1 个问题，双击一行可查看该学员.").arg(problems.size()));
}

} // namespace vanteo
