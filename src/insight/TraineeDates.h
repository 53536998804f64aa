#pragma once

#include <QDate>
#include <QStringView>

namespace vanteo {

// A date cell of the trainee table as the checks, the statistics and the exam list read it. A
// date is written yyyy-M-d or yyyy/M/d (one or two digits for month and day, the same separator
// twice), optionally followed by one space and a time H:mm or H:mm:ss; digits are ASCII. NULL
// and empty text are the same. Only the day counts: the time part is checked, then ignored.
struct TraineeDate
{
    enum class State { Empty, Valid, Invalid };
    State state = State::Empty;
    QDate date;

    bool isEmpty() const { return state == State::Empty; }
    bool isValid() const { return state == State::Valid; }
    bool isInvalid() const { return state == State::Invalid; }
};

TraineeDate ReadTraineeDate(QStringView text);

} // namespace vanteo
