#pragma once

// Drives the login window that MainWindow::start() shows modally: once it is up, picks a
// database and a user, types a password when one is given, and presses "登录".

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace vanteo::test {

// Picks the register named registerText: a server intake by its address, a file by its name.
inline void ScheduleLoginOn(const QString &registerText, const QString &userName = QStringLiteral("admin"),
                            const std::optional<QString> &password = std::nullopt);

inline void ScheduleLogin(int databaseIndex = 0, const QString &userName = QStringLiteral("admin"),
                          const std::optional<QString> &password = std::nullopt, const QString &registerText = {})
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto *login = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!login || login->objectName() != QStringLiteral("用户登录"))
            return;
        poll->stop();
        poll->deleteLater();
        auto *registers = login->findChild<QComboBox *>(QStringLiteral("组合框年级数据库"));
        int index = databaseIndex;
        if (!registerText.isEmpty()) {
            index = registers->findData(registerText);
            if (index < 0)
                index = registers->findText(QFileInfo(registerText).fileName());
        }
        registers->setCurrentIndex(index);
        auto *users = login->findChild<QComboBox *>(QStringLiteral("组合框用户名"));
        users->setCurrentIndex(users->findText(userName));
        if (password)
            login->findChild<QLineEdit *>(QStringLiteral("编辑框密码"))->setText(*password);
        login->findChild<QPushButton *>(QStringLiteral("按钮登录"))->click();
        // A login that did not go through must not leave the test waiting for ever.
        if (login->isVisible())
            login->reject();
    });
    poll->start();
}

inline void ScheduleLoginOn(const QString &registerText, const QString &userName, const std::optional<QString> &password)
{
    ScheduleLogin(0, userName, password, registerText);
}

} // namespace vanteo::test
