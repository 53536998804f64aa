#pragma once

// Drives the login window that MainWindow::start() shows modally: once it is up, picks a
// database and a user, types a password when one is given, and presses "登录".

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace vanteo::test {

inline void ScheduleLogin(int databaseIndex = 0, const QString &userName = QStringLiteral("admin"),
                          const std::optional<QString> &password = std::nullopt)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto *login = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!login || login->objectName() != QStringLiteral("用户登录"))
            return;
        poll->stop();
        poll->deleteLater();
        login->findChild<QComboBox *>(QStringLiteral("组合框年级数据库"))->setCurrentIndex(databaseIndex);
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

} // namespace vanteo::test
