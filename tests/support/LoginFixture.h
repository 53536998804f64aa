#pragma once

// The login window with its controls at hand, for tests that drive it without a main window.

#include "accounts/LoginWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace vanteo::test {

struct Login
{
    LoginWindow window;
    QComboBox *databases = window.findChild<QComboBox *>(QStringLiteral("组合框年级数据库"));
    QComboBox *users = window.findChild<QComboBox *>(QStringLiteral("组合框用户名"));
    QLineEdit *password = window.findChild<QLineEdit *>(QStringLiteral("编辑框密码"));
    QPushButton *loginButton = window.findChild<QPushButton *>(QStringLiteral("按钮登录"));

    QStringList userNames() const
    {
        QStringList names;
        for (int i = 0; i < users->count(); ++i)
            names.append(users->itemText(i));
        return names;
    }
    void pick(const QString &database) { databases->setCurrentIndex(databases->findText(database)); }
    void pickUser(const QString &user) { users->setCurrentIndex(users->findText(user)); }
};

} // namespace vanteo::test
