#pragma once

#include "insightwindows/ListWindow.h"

class QSpinBox;

namespace vanteo {

class DatabaseConnection;

// "待考名单": the trainees with an exam appointment in the next days whose stage is not passed
// yet, by date.
class UpcomingExamsWindow : public ListWindow
{
    Q_OBJECT

public:
    UpcomingExamsWindow(DatabaseConnection &connection, QWidget *parent);

    // Lists the exams of the days the spin box says, from today.
    void findExams();

private:
    DatabaseConnection &m_connection;
    QSpinBox *m_days;
};

} // namespace vanteo
