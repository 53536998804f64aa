#pragma once

#include "accounts/AccountStore.h"
#include "accounts/Clock.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "data/RunDirectory.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vanteo {

// True when the directory lies inside a folder that an archive program unpacks into when a
// program is run from inside the archive (WinRAR's "Rar$…", 7-Zip's "7z" + letter + hex
// number, the GNOME archive manager's ".fr-…"), whichever separator the path uses.
bool IsInsideArchive(const QString &directory);

// Why registers beside the program are not listed (the run directory is elsewhere), where they
// are and what to do; madeNew names the empty register just made in the run directory, if any.
QString RegistersLeftBehindText(const RunDirectoryChoice &choice, const QString &madeNew);

// "用户登录": the operator picks a register file of the run directory and logs in with an
// account of that file. Accepted only after a successful login; any other way out rejects it,
// and the program ends.
class LoginWindow : public QDialog
{
    Q_OBJECT

public:
    explicit LoginWindow(QWidget *owner = nullptr);
    ~LoginWindow() override;

    // Asks about running from inside an archive and fills the database box, writing an empty
    // register when the run directory holds none. False when the program is to end.
    bool prepare();

    // Set by picking a database and by a successful login.
    QString databasePath() const { return m_databasePath; }
    QString operatorName() const { return m_operatorName; }
    // The row the operator logged in with (two accounts of one name are told apart by password)
    // and its rights.
    LoggedInAccount operatorAccount() const { return {m_databasePath, m_operatorAccountId, m_operatorRole}; }
    // True when, as the register was picked, "admin" still had the build's default password.
    bool adminHasDefaultPassword() const { return m_adminHasDefaultPassword; }

    // The clock the lockout reads; the computer's unless a test gives its own.
    void setClock(const Clock &clock) { m_clock = &clock; }

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    // The intakes of the school's servers, after the files; a server that does not answer costs at
    // most a few seconds and one line. Returns how many intakes were listed.
    int addServerIntakes();
    void databasePicked(int index);
    void userPicked(int index);
    void logIn();
    void closeConnection();

    QString m_runDirectory;
    QString m_databasePath;
    QString m_operatorName;
    qint64 m_operatorAccountId = 0;
    AccountRole m_operatorRole = AccountRole::Operator;
    bool m_adminHasDefaultPassword = false;
    const Clock *m_clock = &Clock::system();
    DatabaseConnection m_connection;
    RecordSet m_records{m_connection};

    QComboBox *m_databaseBox = nullptr;
    QComboBox *m_userBox = nullptr;
    QLineEdit *m_passwordBox = nullptr;
    QPushButton *m_loginButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_busyPicture = nullptr;
};

} // namespace vanteo
