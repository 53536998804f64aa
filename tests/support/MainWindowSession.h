#pragma once

// The main window on a fresh run directory with its message boxes scripted, and the lookups the
// window tests share. For tests that link vanteo_app.

#include "app/MainWindow.h"
#include "support/LoginDriver.h"
#include "support/TestRunDirectory.h"
#include "support/TestServer.h"
#include "support/TestStep.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vanteo::test {

struct MainWindowSession
{
    TestRunDirectory run;
    MessageBox::Script script;
    MainWindow window;

    // Where this process's scenarios keep their register: the file of that name in the run
    // directory, or a new intake on the test server (listed in the run directory's settings)
    // when the scenarios run on a server. start() then logs in on it.
    QString scenarioRegister(const QString &fileName)
    {
        m_register = ScenarioRegister(run, fileName);
        return m_register;
    }

    // Logs in as admin on the scenario register, else on the first register of the run
    // directory, and shows the window.
    bool start()
    {
        if (m_register.isEmpty())
            ScheduleLogin();
        else
            ScheduleLoginOn(m_register);
        if (!window.start())
            return false;
        window.show();
        return true;
    }

    template <typename T>
    T *child(const QString &name) { return window.findChild<T *>(name); }
    // Triggers the window's action of that caption. False, with the failure naming the action,
    // when the window has none of that name (a misspelled caption): call it in QVERIFY.
    [[nodiscard]] bool trigger(const QString &action)
    {
        QAction *found = child<QAction>(action);
        TEST_REQUIRE(found, qPrintable(QStringLiteral("the window has no action named \"%1\"").arg(action)));
        found->trigger();
        return true;
    }
    // Switches to another register through 切换数据库: a file by its name, an intake by its
    // address. Call it in QVERIFY.
    [[nodiscard]] bool switchRegister(const QString &name)
    {
        QTimer::singleShot(0, [name] {
            auto *switchWindow = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(switchWindow);
            auto *databases = switchWindow->findChild<QComboBox *>(QStringLiteral("组合框1"));
            const int intake = databases->findData(name);
            databases->setCurrentIndex(intake >= 0 ? intake : databases->findText(name));
            switchWindow->findChild<QPushButton *>(QStringLiteral("按钮1"))->click();
        });
        return trigger(QStringLiteral("&3.切换数据库"));
    }
    QString part(int index) { return child<QLabel>(QStringLiteral("状态条1_%1").arg(index))->text(); }
    QString lastMessage() const { return script.shown().isEmpty() ? QString() : script.shown().last().text; }

private:
    QString m_register;
};

} // namespace vanteo::test
