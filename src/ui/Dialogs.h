#pragma once

#include "ui/ScriptFailure.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QPrinter;
class QWidget;

namespace vanteo {

// The standard dialogs of the program (text input, save-file name, font, colour, printing),
// behind one seam so tests can answer them without a window.
class Dialogs
{
    Q_GADGET

public:
    // Text input; std::nullopt when cancelled.
    static std::optional<QString> getText(QWidget *parent, const QString &title,
                                          const QString &label, const QString &text = {});
    // Save-file name; empty when cancelled. filter uses Qt's ";;" syntax; selectedFilter (may
    // be null) gives the filter to start with and receives the filter chosen. A name that does
    // not end in a suffix the filters offer gets the chosen filter's first suffix. Replacing an
    // existing file under the final name is asked first (by the dialog, or here when the name
    // was completed after it), and keeping that file cancels.
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter, QString *selectedFilter = nullptr);
    // Name of an existing file to open; empty when cancelled. filter uses Qt's ";;" syntax.
    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
    static std::optional<QFont> getFont(QWidget *parent, const QFont &initial,
                                        const QString &title = {});
    static std::optional<QColor> getColor(QWidget *parent, const QColor &initial,
                                          const QString &title = {});
    // The system print dialog for printer; true when accepted.
    static bool print(QWidget *parent, QPrinter *printer);

    enum class Kind { Text, SaveFileName, Font, Color, Print, OpenFileName };
    Q_ENUM(Kind)

    // One request as a script saw it. initial is the starting text, the directory, the font
    // (QFont::toString()), the colour (#rrggbb) or the printer's name.
    struct Prompt
    {
        Kind kind;
        QString title;
        QString label;
        QString initial;
        QString filter;
    };

    // Test seam. While a Script lives no dialog opens: each request is recorded and answered
    // from the queue. A request with nothing queued, or whose queued answer is of another kind,
    // is a failure: the failure handler runs (qFatal unless set) and the request is cancelled.
    // Only one Script may live at a time.
    class Script : public ScriptFailure
    {
    public:
        Script();
        ~Script();
        Script(const Script &) = delete;
        Script &operator=(const Script &) = delete;

        void answerText(const QString &text);
        void answerSaveFileName(const QString &path, const QString &selectedFilter = {});
        void answerOpenFileName(const QString &path);
        void answerFont(const QFont &font);
        void answerColor(const QColor &color);
        // The printer is left as the caller set it up.
        void answerPrint(bool accepted = true);
        // The next request, whatever its kind, is cancelled.
        void cancel();

        const QList<Prompt> &prompts() const;
        qsizetype pending() const;

    private:
        friend class Dialogs;
        struct Reply
        {
            std::optional<Kind> kind = {}; // none: cancel
            QString text = {};             // text, path
            QString filter = {};
            QFont font = {};
            QColor color = {};
            bool accepted = true; // false: a print dialog that was not accepted
        };
        // The reply for prompt, or std::nullopt when it is cancelled (or a failure).
        std::optional<Reply> take(const Prompt &prompt);

        QList<Reply> m_queue;
        QList<Prompt> m_prompts;
    };
};

} // namespace vanteo
