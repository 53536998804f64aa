/*
 * Shows the "待考名单" list window, with a day count above the inherited list: from 1 to 366, starting
 * at 7. findExams runs once at construction and again on each click of "查询". It lists the exams
 * from today across that many days, each row paired with its record id, and writes a summary
 * beneath.
 */
#include "insightwindows/UpcomingExamsWindow.h"

#include "insight/UpcomingExams.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace vanteo {

UpcomingExamsWindow::UpcomingExamsWindow(DatabaseConnection &connection, QWidget *parent)
    : ListWindow(QStringLiteral("待考名单"), UpcomingExamTitles(), parent), m_connection(connection),
      m_days(new QSpinBox(this))
{
    m_days->setObjectName(QStringLiteral("天数"));
    m_days->setRange(1, 366);
    m_days->setValue(7);
    m_days->setSuffix(QStringLiteral(" 天"));
    auto *show = new QPushButton(QStringLiteral("查询"), this);
    show->setObjectName(QStringLiteral("按钮查询"));
    show->setAutoDefault(false);
    topRow()->addWidget(new QLabel(QStringLiteral("从今天起"), this));
    topRow()->addWidget(m_days);
    topRow()->addWidget(show);
    topRow()->addStretch(1);
    connect(show, &QPushButton::clicked, this, &UpcomingExamsWindow::findExams);
    findExams();
}

void UpcomingExamsWindow::findExams()
{
    bool read = false;
    int unreadable = 0;
    // read reports whether the trainee data could be read. unreadable counts appointments whose
    // time is not a valid date.
    const QList<UpcomingExam> exams = FindUpcomingExams(m_connection, QDate::currentDate(), m_days->value(), &read, &unreadable);
    std::vector<std::pair<qint64, QStringList>> rows;
    rows.reserve(std::size_t(exams.size()));
    for (const UpcomingExam &exam : exams)
        rows.emplace_back(exam.recordId, UpcomingExamCells(exam));
    showRows(rows);
    // showRows has already run, so on failure only the summary changes.
    if (!read)
        setSummary(QStringLiteral("无法读取学员资料，请检查数据库."));
    else
        // An appointment that is no date cannot be placed in the days: it is told, not dropped unseen.
        setSummary(QStringLiteral("%1 天内待考 %2 人次.").arg(m_days->value()).arg(exams.size())
                   + (unreadable == 0 ? QString()
                                      : QStringLiteral("另有 %1 个预约时间不是有效日期，未能列入，可用“数据检查”找出.").arg(unreadable)));
}

} // namespace vanteo
