#pragma once

// The main window on a scenario register (a file, or an intake on the test server when the
// scenarios run there) holding the given trainees, and the lookups of the record form tests.

#include "app/MainWindow.h"
#include "lists/RecordListView.h"
#include "register/StudentFormPage.h"
#include "register/StudentList.h"
#include "support/MainWindowSession.h"
#include "support/RegisterFixture.h"
#include "support/TestStep.h"

#include <QPushButton>
#include <QTabWidget>

namespace vanteo::test {

inline QStringList FormTrainee(const QString &number, const QString &name, const QString &fee = {}, const QString &misc = {})
{
    QStringList fields = TraineeFields(number, name);
    fields[FeeColumn] = fee;
    fields[MiscFeeColumn] = misc;
    return fields;
}

struct FormSession : MainWindowSession
{
    // The register file, or the intake when the scenarios run on a server.
    const QString path;
    explicit FormSession(const QList<QStringList> &trainees) : path(scenarioRegister(QStringLiteral("a.mdb")))
    {
        TEST_SETUP(MakeRegister(path, trainees));
        TEST_SETUP(start());
        // The window's pages exist once the operator is logged in.
        form = window.formPage();
        list = window.findChild<RecordListView *>(QStringLiteral("超级列表框1"));
        pages = window.findChild<QTabWidget *>(QStringLiteral("高级选择夹1"));
    }

    StudentFormPage *form = nullptr;
    RecordListView *list = nullptr;
    QTabWidget *pages = nullptr;

    void press(const QString &button) { form->findChild<QPushButton *>(button)->click(); }
    QPushButton *button(const QString &name) { return form->findChild<QPushButton *>(name); }
    QString cell(int row, int column) { return list->model()->index(row, column).data().toString(); }
};

} // namespace vanteo::test
