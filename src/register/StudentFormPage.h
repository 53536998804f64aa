#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vanteo {

class DatabaseConnection;
class DatePopup;
class RecordSet;
class RecordListView;
class StudentChanges;

// Page "添加编辑": one trainee in 29 controls, in view mode (stepping through the register),
// edit mode or new mode, with the shared date picker.
class StudentFormPage : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { Start, View, Edit, New };

    StudentFormPage(RecordSet &records, RecordListView &list, StudentChanges &changes, QWidget *parent = nullptr);

    // The three entry commands.
    void viewSelected();
    void editSelected();
    void startNew();
    // Back to the form as it was at start, no record shown: after the register changed under it,
    // nothing the form holds belongs to the open one (a record of the same 编号 there is another
    // trainee).
    void startOver();

    Mode mode() const { return m_mode; }
    // Whether the fields hold typing that was not saved: only edit and new mode save.
    bool hasUnsavedEdits() const;
    // Before the form is left or refilled: true when nothing typed would be lost, or when the
    // clerk chose to drop it (the fields then show again what they showed before the typing);
    // false when the clerk keeps editing. Asks only when there are unsaved edits.
    bool mayDropEdits();
    // The texts of the 29 controls, 学员编号 to 备注.
    QStringList texts() const;
    QString text(int field) const;
    void setText(int field, const QString &text);

Q_SIGNALS:
    // The page (0 the list, 1 this form) that is to be current.
    void pageRequested(int page);
    // The shown fee totals changed.
    void feeTotalsChanged();
    // A trainee was added or changed here, or found changed or deleted by another desk.
    void traineesWritten();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void setMode(Mode mode);
    void setNavigation(bool first, bool previous, bool next, bool last);
    void loadStudentForm();
    // Shows the 29 stored texts of a record.
    void fillForm(const QStringList &stored);
    void setTexts(const QStringList &texts);
    // What the fields show now is what they hold unedited.
    void markUnedited();
    void clearAllButNumber();
    void firstRecord();
    void previousRecord();
    void nextRecord();
    void lastRecord();
    void closePage();
    void addStudent();
    void modifyStudent();

    RecordSet &m_records;
    RecordListView &m_list;
    StudentChanges &m_changes;

    Mode m_mode = Mode::Start;
    QString m_currentNumber;
    // The 编号 of the trainee being edited.
    qint64 m_editRecord = 0;
    // The texts of the record being edited as they were stored when the form showed it: saving
    // is refused when another desk changed them meanwhile.
    QStringList m_shownTexts;
    // The controls' texts when the record was shown or the form emptied: typing since then is
    // not saved.
    QStringList m_uneditedTexts;
    // The 学员编号 the form offered for a new trainee.
    QString m_proposedNumber;
    bool m_amountsEdited = false;
    int m_loadedFee = 0;
    int m_loadedMiscFee = 0;

    QGroupBox *m_frame = nullptr;
    QList<QWidget *> m_controls;
    DatePopup *m_datePicker = nullptr;
    QPushButton *m_first = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_last = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_modify = nullptr;
};

} // namespace vanteo
