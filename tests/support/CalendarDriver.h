#pragma once

// Finds a day on a shown calendar, to click it where a clerk would.

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QTableView>

namespace vanteo::test {

// The day table of the calendar and the centre of the cell showing day of the month on show;
// a null point when the month has no such day.
inline std::pair<QWidget *, QPoint> DayCell(QCalendarWidget *calendar, int day)
{
    auto *days = calendar->findChild<QTableView *>();
    const QAbstractItemModel *model = days->model();
    // Row 0 holds the day names and column 0 the week numbers; days of the months around show
    // too, so the search starts at the first of the month.
    bool inMonth = false;
    for (int r = 1; r < model->rowCount(); ++r) {
        for (int c = 1; c < model->columnCount(); ++c) {
            const int shown = model->index(r, c).data().toInt();
            inMonth = inMonth || shown == 1;
            if (inMonth && shown == day)
                return {days->viewport(), days->visualRect(model->index(r, c)).center()};
        }
    }
    return {days->viewport(), QPoint()};
}

} // namespace vanteo::test
