#pragma once

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPointer>

namespace vanteo {

// The calendar that drops down under a date field. It behaves as a popup: Escape, a click
// outside it and the field losing focus close it; typing goes on into the field (the calendar
// never reads keys as a date); only a picked day changes the field. A day is picked with a
// click, with Enter, or with a right-click.
class DatePopup : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit DatePopup(QWidget *owner);

    // Shows the calendar under field (above it when the screen has no room below) for picking
    // a date into it.
    void showFor(QLineEdit *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether the focus is in the calendar or one of its parts.
    bool holdsFocus() const;
    // Writes the picked day into the field as DateText and closes.
    void pick(const QDate &date);
    // Hands a key the clerk typed to the field, closing the calendar; false for keys the
    // calendar keeps (moving between days, Enter, Escape, year editing).
    bool passKeyToField(QObject *receiver, QKeyEvent *key);

    QPointer<QLineEdit> m_field;
    // The same field as a plain object, for telling its events apart: they still come while it
    // is being destroyed, when it is no longer a QLineEdit to cast to.
    const QObject *m_watchedField = nullptr;
};

} // namespace vanteo
