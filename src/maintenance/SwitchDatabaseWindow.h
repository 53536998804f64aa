#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace vanteo {

// "数据库切换窗口": picks one of the registers of the run directory or an intake of the school's
// servers. choice() is empty unless the operator confirmed one with "确认切换": a file name, or
// an intake's address. The open register (currentFile, a file name or an intake's shown name) is
// marked in the list and named under it.
class SwitchDatabaseWindow : public QDialog
{
    Q_OBJECT

public:
    explicit SwitchDatabaseWindow(const QString &currentFile = {}, QWidget *owner = nullptr);

    QString choice() const { return m_choice; }

private:
    QComboBox *m_databases;
    QPushButton *m_confirm;
    QString m_pending;
    QString m_choice;
};

} // namespace vanteo
