#pragma once

#include "insightwindows/ListWindow.h"

namespace vanteo {

class DatabaseConnection;

// "数据检查": every problem the data checks find in the open register, one row each, with the
// trainee's 编号, number and name, the column and the explanation.
class CheckWindow : public ListWindow
{
    Q_OBJECT

public:
    CheckWindow(DatabaseConnection &connection, QWidget *parent);

    // Checks the register anew and shows what was found.
    void runChecks();

private:
    DatabaseConnection &m_connection;
};

} // namespace vanteo
