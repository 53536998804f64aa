/*
 * Tests the two seams through which the program asks the user something: MessageBox for questions,
 * and Dialogs for text, file names, fonts, colours and printing. While a Script lives, calls take
 * its queued answers in order and are recorded as Shown or Prompt entries, and anything unexpected
 * goes to the script's failure handler. With no script, the real Qt window opens. ModalWatcher
 * drives those real windows from inside their own event loop. Each case starts with a watcher that
 * closes stray windows, and cleanup requires it to have seen none.
 */
#include "ui/Dialogs.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

using namespace vanteo;
using Answer = MessageBox::Answer;
using Buttons = MessageBox::Buttons;
using Icon = MessageBox::Icon;
using Kind = Dialogs::Kind;

namespace {

// Runs an action on the first modal window that opens, from inside that window's own event
// loop, so a test can drive a real dialog.
class ModalWatcher : public QObject
{
public:
    // The timer polls every 10 ms because a modal window's exec() runs its own loop. The timer
    // still fires inside that loop, where code after the show call cannot run yet.
    explicit ModalWatcher(std::function<void(QWidget *)> action) : m_action(std::move(action))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                // Stopping the timer first means the action runs only for the first modal window,
                // even if the action itself opens another one.
                m_timer.stop();
                // Counted before the action runs, so a test can check that exactly one modal
                // window appeared.
                ++m_seen;
                m_action(modal);
            }
        });
        m_timer.start(10);
    }
    int seen() const { return m_seen; }

private:
    std::function<void(QWidget *)> m_action;
    QTimer m_timer;
    int m_seen = 0;
};

QString kindName(Kind kind)
{
    // Gives the enum's key name, for example "Font" for Kind::Font, so failure messages can be
    // searched for it.
    return QString::fromLatin1(QMetaEnum::fromType<Kind>().valueToKey(int(kind)));
}

// Collects failure messages in place of qFatal.
struct Failures
{
    QStringList messages;
    std::function<void(const QString &)> handler()
    {
        // The lambda keeps this, so the Failures object must outlive the script that holds the
        // handler. Each case declares it before the script.
        return [this](const QString &message) { messages.append(message); };
    }
};

// Makes one request of the given kind; the answer as text, or nullopt when cancelled.
std::optional<QString> request(Kind kind)
{
    // Each kind calls its matching Dialogs function and turns the result into one optional text,
    // so data-driven cases can compare any kind against a single expected value.
    switch (kind) {
    case Kind::Text:
        return Dialogs::getText(nullptr, QStringLiteral("新增类型"), QStringLiteral("名称"),
                                QStringLiteral("学费"));
    case Kind::SaveFileName: {
        const QString path = Dialogs::getSaveFileName(nullptr, QStringLiteral("导出"),
                                                      QStringLiteral("/tmp"),
                                                      QStringLiteral("Excel (*.xls)"));
        // An empty path is how the file-name calls report a cancel.
        return path.isEmpty() ? std::nullopt : std::optional(path);
    }
    case Kind::OpenFileName: {
        const QString path = Dialogs::getOpenFileName(nullptr, QStringLiteral("导入Excel"), QStringLiteral("/tmp"),
                                                      QStringLiteral("Excel (*.xlsx *.xls)"));
        return path.isEmpty() ? std::nullopt : std::optional(path);
    }
    case Kind::Font:
        if (auto font = Dialogs::getFont(nullptr, QFont(QStringLiteral("Sans"), 9)))
            return font->family();
        return std::nullopt;
    case Kind::Color:
        if (auto color = Dialogs::getColor(nullptr, Qt::red))
            return color->name();
        return std::nullopt;
    case Kind::Print: {
        QPrinter printer;
        // A successful print has no value to give back, so it becomes the fixed text "printed".
        return Dialogs::print(nullptr, &printer) ? std::optional(QStringLiteral("printed"))
                                                 : std::nullopt;
    }
    }
    // Reached only for a value outside the enum's cases.
    return std::nullopt;
}

// Queues an answer of the given kind, so a case can offer an answer that does not fit the request.
void queueAnswer(Dialogs::Script &script, Kind kind)
{
    switch (kind) {
    case Kind::Text: script.answerText(QStringLiteral("杂费")); break;
    case Kind::SaveFileName: script.answerSaveFileName(QStringLiteral("/tmp/a.xls")); break;
    case Kind::OpenFileName: script.answerOpenFileName(QStringLiteral("/tmp/a.xlsx")); break;
    case Kind::Font: script.answerFont(QFont(QStringLiteral("Serif"))); break;
    case Kind::Color: script.answerColor(Qt::blue); break;
    case Kind::Print: script.answerPrint(); break;
    }
}

} // namespace

// The real-window cases reset m_strayWindows and install their own ModalWatcher, because the
// stray-window watcher would otherwise close their window first.
class TestSeams : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // MessageBox, scripted
    void scriptAnswersInOrderAndRecords();
    void okOnlyBoxUsesQueueOnlyForOk_data();
    void okOnlyBoxUsesQueueOnlyForOk();
    void surprisesReachFailureHandler_data();
    void surprisesReachFailureHandler();
    void secondScriptFailsAndFirstKeepsAnswering();
    // MessageBox, real window
    void realBoxAfterScript_data();
    void realBoxAfterScript();
    void realBoxEnterAnswersTheDefault_data();
    void realBoxEnterAnswersTheDefault();
    void realBoxShowsPlainText_data();
    void realBoxShowsPlainText();
    void realBoxShowsWholeCaption_data();
    void realBoxShowsWholeCaption();

    // Dialogs, scripted
    void dialogsAnsweredAndRecorded();
    void dialogCancelled_data();
    void dialogCancelled();
    void dialogSurprisesFail_data();
    void dialogSurprisesFail();
    void saveFileNameSelectedFilter_data();
    void saveFileNameSelectedFilter();
    void saveFileNameCompletedFromTheFilter_data();
    void saveFileNameCompletedFromTheFilter();
    // Dialogs, real window
    void realDialogAfterScript_data();
    void realDialogAfterScript();
    void realSaveDialogAsksAboutTheCompletedName_data();
    void realSaveDialogAsksAboutTheCompletedName();

private:
    // Closes any window a scripted case opens, so that fault fails the case instead of hanging.
    std::unique_ptr<ModalWatcher> m_strayWindows;
};

void TestSeams::init()
{
    // A new watcher for each case closes any modal window that a scripted case opens by mistake,
    // so the case fails instead of waiting for a click.
    m_strayWindows = std::make_unique<ModalWatcher>([](QWidget *w) { w->close(); });
}

void TestSeams::cleanup()
{
    // Cases that open real windows have already reset the watcher, so it is checked only when it
    // is still there.
    if (m_strayWindows)
        QCOMPARE(m_strayWindows->seen(), 0);
    m_strayWindows.reset();
}

void TestSeams::scriptAnswersInOrderAndRecords()
{
    // Three answers are queued. The four shows below take them in order, and the fourth, with OK
    // only, needs none of them.
    MessageBox::Script script;
    script.answer(Answer::Yes);
    script.answer(Answer::Cancel);
    script.answer(Answer::No);

    QCOMPARE(MessageBox::show(nullptr, QStringLiteral("确定删除？"), QStringLiteral("信息："),
                              Icon::Information, Buttons::YesNo),
             Answer::Yes);
    QCOMPARE(MessageBox::show(nullptr, QStringLiteral("备份"), QStringLiteral("警告"),
                              Icon::Warning, Buttons::OkCancel),
             Answer::Cancel);
    QCOMPARE(MessageBox::show(nullptr, QStringLiteral("清空？"), QStringLiteral("错误"),
                              Icon::Error, Buttons::YesNo, Answer::No),
             Answer::No);
    // Called with the text only, so it takes the default title, icon and buttons checked below.
    MessageBox::show(nullptr, QStringLiteral("完成"));

    const QList<MessageBox::Shown> &shown = script.shown();
    QCOMPARE(shown.size(), 4);
    // The default button: the one given, else the first.
    QCOMPARE(shown[0].defaultAnswer, Answer::Yes);
    // OkCancel with no default given records Ok, its first button.
    QCOMPARE(shown[1].defaultAnswer, Answer::Ok);
    QCOMPARE(shown[2].defaultAnswer, Answer::No);
    QCOMPARE(shown[0].text, QStringLiteral("确定删除？"));
    QCOMPARE(shown[0].icon, Icon::Information);
    QCOMPARE(shown[0].buttons, Buttons::YesNo);
    QCOMPARE(shown[0].answer, Answer::Yes);
    QCOMPARE(shown[1].title, QStringLiteral("警告"));
    QCOMPARE(shown[1].icon, Icon::Warning);
    QCOMPARE(shown[1].buttons, Buttons::OkCancel);
    QCOMPARE(shown[1].answer, Answer::Cancel);
    QCOMPARE(shown[2].icon, Icon::Error);
    QCOMPARE(shown[2].answer, Answer::No);
    // Defaults: the shared title, no icon, OK only.
    QCOMPARE(shown[3].title, QStringLiteral("信息："));
    QCOMPARE(shown[3].icon, Icon::None);
    QCOMPARE(shown[3].buttons, Buttons::Ok);
    QCOMPARE(shown[3].answer, Answer::Ok);
    QCOMPARE(shown[3].defaultAnswer, Answer::Ok);
    // All three queued answers were used, and the OK-only box took nothing from the queue.
    QCOMPARE(script.pending(), 0);

    // The default is recorded with the box; one the buttons cannot give is a mistake.
    Failures failures;
    script.setFailureHandler(failures.handler());
    script.answer(Answer::Yes);
    // No is one of the YesNo buttons, so it is a valid default, and the queued Yes still gives the
    // answer.
    MessageBox::show(nullptr, QStringLiteral("放弃？"), QStringLiteral("信息："), Icon::None, Buttons::YesNo, Answer::No);
    QVERIFY(script.shown().last().defaultAnswer == Answer::No);
    QCOMPARE(script.shown().last().answer, Answer::Yes);
    QVERIFY(failures.messages.isEmpty());
    script.answer(Answer::Ok);
    // No is not an OkCancel button, so the handler gets one message even though the queued Ok
    // itself fits.
    MessageBox::show(nullptr, QStringLiteral("继续？"), QStringLiteral("信息："), Icon::None, Buttons::OkCancel, Answer::No);
    QCOMPARE(failures.messages.size(), 1);
}

void TestSeams::okOnlyBoxUsesQueueOnlyForOk_data()
{
    QTest::addColumn<QList<Answer>>("queued");
    QTest::addColumn<qsizetype>("pendingAfter");
    QTest::addColumn<Buttons>("next"); // the question asked afterwards, if any is left queued

    // An OK-only box with an empty queue answers Ok by itself and reports nothing.
    QTest::newRow("nothing queued") << QList<Answer>{} << qsizetype(0) << Buttons::Ok;
    // A queued Ok is used by the OK-only box, and the Yes behind it is left for the next question.
    QTest::newRow("Ok queued is used") << QList<Answer>{Answer::Ok, Answer::Yes} << qsizetype(1) << Buttons::YesNo;
    // A queued answer other than Ok stays in the queue. The case then asks a question whose
    // buttons can take it.
    QTest::newRow("Yes queued is kept") << QList<Answer>{Answer::Yes} << qsizetype(1) << Buttons::YesNo;
    QTest::newRow("Cancel queued is kept") << QList<Answer>{Answer::Cancel} << qsizetype(1) << Buttons::OkCancel;
}

void TestSeams::okOnlyBoxUsesQueueOnlyForOk()
{
    QFETCH(QList<Answer>, queued);
    QFETCH(qsizetype, pendingAfter);
    QFETCH(Buttons, next);

    Failures failures;
    MessageBox::Script script;
    script.setFailureHandler(failures.handler());
    for (Answer a : queued)
        script.answer(a);

    // A show with only a text is an OK-only box, and it answers Ok in every row.
    QCOMPARE(MessageBox::show(nullptr, QStringLiteral("已保存")), Answer::Ok);
    QCOMPARE(script.pending(), pendingAfter);
    QVERIFY2(failures.messages.isEmpty(), qPrintable(failures.messages.join('\n')));
    // A kept answer still goes to the question that follows.
    if (pendingAfter > 0) {
        // In each row where one answer is still pending, that answer is queued.last().
        QCOMPARE(MessageBox::show(nullptr, QStringLiteral("继续？"), QStringLiteral("信息："),
                                  Icon::None, next),
                 queued.last());
    }
}

void TestSeams::surprisesReachFailureHandler_data()
{
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<QList<Answer>>("queued");
    QTest::addColumn<Answer>("expected");

    // With nothing queued, a question answers with its negative button, No for YesNo and Cancel
    // for OkCancel, and reports the surprise.
    QTest::newRow("YesNo, nothing queued") << Buttons::YesNo << QList<Answer>{} << Answer::No;
    QTest::newRow("OkCancel, nothing queued") << Buttons::OkCancel << QList<Answer>{} << Answer::Cancel;
    // An answer that the buttons cannot give is also a surprise, and it falls back to the same
    // negative answer.
    QTest::newRow("YesNo answered Ok") << Buttons::YesNo << QList<Answer>{Answer::Ok} << Answer::No;
    QTest::newRow("YesNo answered Cancel") << Buttons::YesNo << QList<Answer>{Answer::Cancel} << Answer::No;
    QTest::newRow("OkCancel answered Yes") << Buttons::OkCancel << QList<Answer>{Answer::Yes} << Answer::Cancel;
}

void TestSeams::surprisesReachFailureHandler()
{
    QFETCH(Buttons, buttons);
    QFETCH(QList<Answer>, queued);
    QFETCH(Answer, expected);

    Failures failures;
    MessageBox::Script script;
    script.setFailureHandler(failures.handler());
    for (Answer a : queued)
        script.answer(a);

    QCOMPARE(MessageBox::show(nullptr, QStringLiteral("删除该学员？"), QStringLiteral("询问"),
                              Icon::Warning, buttons),
             expected);
    // Each surprise gives exactly one message, and that message names the question's text and
    // title so the failing call can be found.
    QCOMPARE(failures.messages.size(), 1);
    QVERIFY2(failures.messages[0].contains(QStringLiteral("删除该学员？"))
                 && failures.messages[0].contains(QStringLiteral("询问")),
             qPrintable(failures.messages[0]));
    // The surprising box is still recorded, together with the fallback answer it gave.
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown()[0].answer, expected);
}

void TestSeams::secondScriptFailsAndFirstKeepsAnswering()
{
    Failures failures;
    MessageBox::Script first;
    first.setFailureHandler(failures.handler());
    {
        // Making a second script while the first lives reports one failure, through the first
        // script's handler.
        MessageBox::Script second;
        QCOMPARE(failures.messages.size(), 1);
        // This box goes to the first script, and the second records nothing.
        MessageBox::show(nullptr, QStringLiteral("一"));
        QCOMPARE(second.shown().size(), 0);
    }
    // The second script's end must not end the first one's.
    MessageBox::show(nullptr, QStringLiteral("二"));
    // Two boxes are recorded: 一 from inside the block, and 二 after the second script ended.
    QCOMPARE(first.shown().size(), 2);

    Failures dialogFailures;
    Dialogs::Script dialogs;
    dialogs.setFailureHandler(dialogFailures.handler());
    {
        Dialogs::Script second;
        // Dialogs scripts follow the same rule: the second reports once, to the first one's
        // handler.
        QCOMPARE(dialogFailures.messages.size(), 1);
    }
    dialogs.answerText(QStringLiteral("x"));
    // The first dialogs script still answers after the second one has ended.
    QCOMPARE(request(Kind::Text), std::optional(QStringLiteral("x")));
    QCOMPARE(dialogs.prompts().size(), 1);
}

void TestSeams::realBoxAfterScript_data()
{
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<int>("press"); // a QMessageBox::StandardButton, or 0 for Esc, -1 for closing
    QTest::addColumn<Answer>("expected");

    QTest::newRow("Ok clicked") << Buttons::Ok << Icon::Information << int(QMessageBox::Ok) << Answer::Ok;
    // With only OK, Esc still answers Ok, as there is no other answer.
    QTest::newRow("Ok, Esc") << Buttons::Ok << Icon::None << 0 << Answer::Ok;
    QTest::newRow("OkCancel, Ok") << Buttons::OkCancel << Icon::Warning << int(QMessageBox::Ok) << Answer::Ok;
    QTest::newRow("OkCancel, Cancel") << Buttons::OkCancel << Icon::Warning << int(QMessageBox::Cancel) << Answer::Cancel;
    QTest::newRow("OkCancel, Esc") << Buttons::OkCancel << Icon::Error << 0 << Answer::Cancel;
    // Closing the window answers as Esc does, with the negative button of the set.
    QTest::newRow("OkCancel, closed") << Buttons::OkCancel << Icon::Error << -1 << Answer::Cancel;
    QTest::newRow("YesNo, Yes") << Buttons::YesNo << Icon::Information << int(QMessageBox::Yes) << Answer::Yes;
    QTest::newRow("YesNo, No") << Buttons::YesNo << Icon::Information << int(QMessageBox::No) << Answer::No;
    QTest::newRow("YesNo, Esc") << Buttons::YesNo << Icon::Warning << 0 << Answer::No;
    QTest::newRow("YesNo, closed") << Buttons::YesNo << Icon::None << -1 << Answer::No;
}

void TestSeams::realBoxAfterScript()
{
    QFETCH(Buttons, buttons);
    QFETCH(Icon, icon);
    QFETCH(int, press);
    QFETCH(Answer, expected);
    // A real box opens here, so the stray-window watcher must not get to close it first.
    m_strayWindows.reset();

    {
        // A script that is made and ended before the call shows that its end hands show back to
        // the real QMessageBox.
        MessageBox::Script script;
        MessageBox::show(nullptr, QStringLiteral("scripted"));
    }

    // These maps give the Qt buttons and the Qt icon that each seam value is expected to become.
    const QMap<Buttons, QMessageBox::StandardButtons> standard{
        {Buttons::Ok, QMessageBox::Ok},
        {Buttons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel},
        {Buttons::YesNo, QMessageBox::Yes | QMessageBox::No}};
    const QMap<Icon, QMessageBox::Icon> icons{{Icon::None, QMessageBox::NoIcon},
                                              {Icon::Information, QMessageBox::Information},
                                              {Icon::Warning, QMessageBox::Warning},
                                              {Icon::Error, QMessageBox::Critical}};
    QString seen;
    ModalWatcher watcher([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) {
            w->close();
            return;
        }
        // Text, title, icon and buttons are captured in one string, so a single comparison checks
        // them all.
        seen = QStringLiteral("%1|%2|%3|%4")
                   .arg(box->text(), box->windowTitle())
                   .arg(int(box->icon()))
                   .arg(int(box->standardButtons()));
        // A press above 0 clicks that standard button, 0 presses Esc, and -1 closes the window.
        if (press > 0)
            box->button(QMessageBox::StandardButton(press))->click();
        else if (press == 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
    });

    const Answer answer = MessageBox::show(nullptr, QStringLiteral("真的窗口"),
                                           QStringLiteral("信息："), icon, buttons);
    // Only one modal window opened, and the captured string below shows that it was the message
    // box.
    QCOMPARE(watcher.seen(), 1);
    QCOMPARE(seen, QStringLiteral("真的窗口|信息：|%1|%2")
                       .arg(int(icons[icon]))
                       .arg(int(standard[buttons])));
    QCOMPARE(answer, expected);
}

void TestSeams::realBoxEnterAnswersTheDefault_data()
{
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<int>("given"); // an Answer, or -1 for none
    QTest::addColumn<Answer>("expected");

    // With no default given, Return answers the first button, Yes.
    QTest::newRow("YesNo") << Buttons::YesNo << -1 << Answer::Yes;
    QTest::newRow("YesNo, default No") << Buttons::YesNo << int(Answer::No) << Answer::No;
    QTest::newRow("OkCancel, default Cancel") << Buttons::OkCancel << int(Answer::Cancel) << Answer::Cancel;
    // Cancel is not a YesNo button, so the box falls back to its first button and Return answers
    // Yes.
    QTest::newRow("YesNo, default of no button") << Buttons::YesNo << int(Answer::Cancel) << Answer::Yes;
}

void TestSeams::realBoxEnterAnswersTheDefault()
{
    QFETCH(Buttons, buttons);
    QFETCH(int, given);
    QFETCH(Answer, expected);
    m_strayWindows.reset();

    ModalWatcher watcher([](QWidget *w) {
        if (qobject_cast<QMessageBox *>(w))
            QTest::keyClick(w, Qt::Key_Return);
        else
            w->close();
    });
    // In the data, -1 means no default. Any other value is cast back to an Answer.
    const std::optional<Answer> defaultAnswer = given < 0 ? std::nullopt : std::optional(Answer(given));
    QCOMPARE(MessageBox::show(nullptr, QStringLiteral("删除这条记录？"), QStringLiteral("信息："), Icon::None, buttons, defaultAnswer),
             expected);
    QCOMPARE(watcher.seen(), 1);
}

void TestSeams::realBoxShowsPlainText_data()
{
    QTest::addColumn<QString>("text");

    // Each row holds markup that a rich-text label would turn into a link or a picture.
    QTest::newRow("file link") << QStringLiteral("新版本 <a href=\"file:///etc/passwd\">x</a>");
    QTest::newRow("picture and markup") << QStringLiteral("<b>字段</b><img src=\"file:///etc/passwd\">");
}

void TestSeams::realBoxShowsWholeCaption_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("short text") << QStringLiteral("重复") << QStringLiteral("提示信息!");
    // A one-character text with a long title, so the box's width has to come from the caption and
    // not from the text.
    QTest::newRow("long caption") << QStringLiteral("好") << QStringLiteral("导入的文件中有无法识别的日期,请检查后再导入!");
}

// A box narrower than its caption leaves the window system room only for part of it.
void TestSeams::realBoxShowsWholeCaption()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    m_strayWindows.reset();

    int width = 0;
    int captionWidth = 0;
    ModalWatcher watcher([&](QWidget *w) {
        QFont captionFont = w->font();
        captionFont.setBold(true);
        // The caption's text in a bold title font, and room for the window icon and the
        // caption's three buttons, each about as wide as the title bar is high.
        captionWidth = QFontMetrics(captionFont).horizontalAdvance(title)
                     + 4 * w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
        // The width of the box itself, without the window frame.
        width = w->width();
        w->close();
    });
    MessageBox::show(nullptr, text, title, Icon::Information);
    QCOMPARE(watcher.seen(), 1);
    QVERIFY2(width >= captionWidth, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(captionWidth)));
}

// Texts from outside (an update page, a column name of a copied file) must never turn into
// links or pictures: every box shows its text as typed.
void TestSeams::realBoxShowsPlainText()
{
    QFETCH(QString, text);
    m_strayWindows.reset();

    bool labelFound = false;
    Qt::TextFormat format = Qt::AutoText;
    QString shownText;
    QStringList anchors;
    ModalWatcher watcher([&](QWidget *w) {
        // The message text is looked up by the label's object name, and labelFound proves that the
        // lookup hit.
        if (auto *label = w->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            labelFound = true;
            format = label->textFormat();
            shownText = label->text();
            // A label that took the text as rich text keeps it in a document of its own.
            for (const QTextDocument *document : label->findChildren<QTextDocument *>()) {
                for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                    for (auto it = block.begin(); !it.atEnd(); ++it) {
                        // Every anchor or image fragment in the label's document is collected
                        // here. Plain text leaves none.
                        if (it.fragment().charFormat().isAnchor())
                            anchors.append(it.fragment().charFormat().anchorHref());
                        if (it.fragment().charFormat().isImageFormat())
                            anchors.append(it.fragment().charFormat().toImageFormat().name());
                    }
                }
            }
        }
        // Closing answers the OK-only box, so show returns Ok below.
        w->close();
    });

    QCOMPARE(MessageBox::show(nullptr, text, QStringLiteral("信息："), Icon::Warning), Answer::Ok);
    QCOMPARE(watcher.seen(), 1);
    QVERIFY(labelFound);
    // The plain-text format and the unchanged text together show that no markup was read.
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shownText, text);
    QCOMPARE(anchors, QStringList());
}

void TestSeams::dialogsAnsweredAndRecorded()
{
    // Five answers are queued, one for each call below in the same order. An answer of the wrong
    // kind would be a surprise.
    Dialogs::Script script;
    script.answerText(QStringLiteral("培训费"));
    script.answerSaveFileName(QStringLiteral("/tmp/学员.xls"), QStringLiteral("Excel (*.xls)"));
    script.answerFont(QFont(QStringLiteral("Serif"), 14));
    script.answerColor(QColor(0x12, 0x34, 0x56));
    script.answerPrint();
    QCOMPARE(script.pending(), 5);

    QCOMPARE(Dialogs::getText(nullptr, QStringLiteral("收入类型"), QStringLiteral("名称："),
                              QStringLiteral("旧名")),
             std::optional(QStringLiteral("培训费")));
    QString filter;
    // The caller offers PDF first, but the answered Excel filter is written back through the
    // pointer.
    QCOMPARE(Dialogs::getSaveFileName(nullptr, QStringLiteral("导出到Excel"), QStringLiteral("/home"),
                                      QStringLiteral("PDF (*.pdf);;Excel (*.xls)"), &filter),
             QStringLiteral("/tmp/学员.xls"));
    QCOMPARE(filter, QStringLiteral("Excel (*.xls)"));
    const QFont initialFont(QStringLiteral("Sans"), 9);
    const auto font = Dialogs::getFont(nullptr, initialFont, QStringLiteral("标题字体"));
    QVERIFY(font);
    QCOMPARE(font->family(), QStringLiteral("Serif"));
    QCOMPARE(font->pointSize(), 14);
    QCOMPARE(Dialogs::getColor(nullptr, Qt::red, QStringLiteral("颜色")),
             std::optional(QColor(0x12, 0x34, 0x56)));
    QPrinter printer;
    // Landscape is set before the scripted print and must still be there afterwards, since the
    // scripted print leaves the printer's layout as it was.
    printer.setPageOrientation(QPageLayout::Landscape);
    QVERIFY(Dialogs::print(nullptr, &printer));
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(script.pending(), 0);

    const QList<Dialogs::Prompt> &prompts = script.prompts();
    QCOMPARE(prompts.size(), 5);
    QCOMPARE(prompts[0].kind, Kind::Text);
    QCOMPARE(prompts[0].title, QStringLiteral("收入类型"));
    QCOMPARE(prompts[0].label, QStringLiteral("名称："));
    QCOMPARE(prompts[0].initial, QStringLiteral("旧名"));
    QCOMPARE(prompts[1].kind, Kind::SaveFileName);
    QCOMPARE(prompts[1].title, QStringLiteral("导出到Excel"));
    QCOMPARE(prompts[1].initial, QStringLiteral("/home"));
    QCOMPARE(prompts[1].filter, QStringLiteral("PDF (*.pdf);;Excel (*.xls)"));
    QCOMPARE(prompts[2].kind, Kind::Font);
    QCOMPARE(prompts[2].title, QStringLiteral("标题字体"));
    // A font prompt records its initial font as QFont::toString text.
    QCOMPARE(prompts[2].initial, initialFont.toString());
    QCOMPARE(prompts[3].kind, Kind::Color);
    // A colour prompt records its initial colour as a #rrggbb name, so Qt::red becomes #ff0000.
    QCOMPARE(prompts[3].initial, QStringLiteral("#ff0000"));
    QCOMPARE(prompts[4].kind, Kind::Print);
}

void TestSeams::dialogCancelled_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("printRefused"); // answerPrint(false) in place of cancel()

    QTest::newRow("text") << Kind::Text << false;
    QTest::newRow("save file name") << Kind::SaveFileName << false;
    QTest::newRow("open file name") << Kind::OpenFileName << false;
    QTest::newRow("font") << Kind::Font << false;
    QTest::newRow("color") << Kind::Color << false;
    QTest::newRow("print") << Kind::Print << false;
    // answerPrint(false) is a refusal of the print dialog, and it counts the same as a cancel.
    QTest::newRow("print refused") << Kind::Print << true;
}

void TestSeams::dialogCancelled()
{
    QFETCH(Kind, kind);
    QFETCH(bool, printRefused);

    Failures failures;
    Dialogs::Script script;
    script.setFailureHandler(failures.handler());
    if (printRefused)
        script.answerPrint(false);
    else
        script.cancel();

    // A cancel counts as an answer: it is used up, the request is still recorded, and no failure
    // is reported.
    QCOMPARE(request(kind), std::nullopt);
    QCOMPARE(script.pending(), 0);
    QCOMPARE(script.prompts().size(), 1);
    QCOMPARE(script.prompts()[0].kind, kind);
    QVERIFY2(failures.messages.isEmpty(), qPrintable(failures.messages.join('\n')));
}

void TestSeams::dialogSurprisesFail_data()
{
    QTest::addColumn<Kind>("requested");
    QTest::addColumn<std::optional<Kind>>("queued"); // nothing queued when empty

    // With nothing queued, the request fails and answers as a cancel would.
    QTest::newRow("text, nothing queued") << Kind::Text << std::optional<Kind>();
    QTest::newRow("print, nothing queued") << Kind::Print << std::optional<Kind>();
    // Each remaining row queues an answer of a different kind from the one requested.
    QTest::newRow("text answered with a file name") << Kind::Text << std::optional(Kind::SaveFileName);
    QTest::newRow("file name answered with text") << Kind::SaveFileName << std::optional(Kind::Text);
    QTest::newRow("file to open answered with a file to save") << Kind::OpenFileName << std::optional(Kind::SaveFileName);
    QTest::newRow("font answered with a colour") << Kind::Font << std::optional(Kind::Color);
    QTest::newRow("colour answered with a font") << Kind::Color << std::optional(Kind::Font);
    QTest::newRow("print answered with text") << Kind::Print << std::optional(Kind::Text);
}

void TestSeams::dialogSurprisesFail()
{
    QFETCH(Kind, requested);
    QFETCH(std::optional<Kind>, queued);

    Failures failures;
    Dialogs::Script script;
    script.setFailureHandler(failures.handler());
    if (queued)
        queueAnswer(script, *queued);

    // A surprise gives back nothing, just as a cancel does.
    QCOMPARE(request(requested), std::nullopt);
    QCOMPARE(failures.messages.size(), 1);
    // The message names the requested kind, and also the queued kind when there was one.
    QVERIFY2(failures.messages[0].contains(kindName(requested)), qPrintable(failures.messages[0]));
    if (queued)
        QVERIFY2(failures.messages[0].contains(kindName(*queued)), qPrintable(failures.messages[0]));
    // The surprising request is still recorded as a prompt.
    QCOMPARE(script.prompts().size(), 1);
}

void TestSeams::saveFileNameSelectedFilter_data()
{
    QTest::addColumn<QString>("answered");
    QTest::addColumn<QString>("callerFilter");
    QTest::addColumn<QString>("expectedFilter");
    QTest::addColumn<QString>("expectedName"); // the name comes back with the filter's suffix
    QTest::addColumn<bool>("fails");

    const QString xls = QStringLiteral("Excel (*.xls)");
    const QString pdf = QStringLiteral("PDF (*.pdf)");
    // An answered filter replaces the caller's, and the name "out" gets that filter's suffix.
    QTest::newRow("answered filter") << xls << pdf << xls << QStringLiteral("out.xls") << false;
    // When the answered filter is empty, the caller's choice is kept, as long as it is one of the
    // offered filters.
    QTest::newRow("caller's choice kept") << QString() << xls << xls << QStringLiteral("out.xls") << false;
    QTest::newRow("first filter by default") << QString() << QString() << pdf << QStringLiteral("out.pdf") << false;
    // A caller filter that is not offered is replaced by the first offered one, here PDF.
    QTest::newRow("unknown caller filter") << QString() << QStringLiteral("Text (*.txt)") << pdf << QStringLiteral("out.pdf") << false;
    // An answered filter outside the offered list is a failure. No name comes back and the
    // caller's filter stays.
    QTest::newRow("answered filter not offered") << QStringLiteral("Text (*.txt)") << pdf << pdf << QString() << true;
}

void TestSeams::saveFileNameSelectedFilter()
{
    QFETCH(QString, answered);
    QFETCH(QString, callerFilter);
    QFETCH(QString, expectedFilter);
    QFETCH(QString, expectedName);
    QFETCH(bool, fails);

    QTemporaryDir dir;
    Failures failures;
    Dialogs::Script script;
    script.setFailureHandler(failures.handler());
    // The answered path has no suffix, so the returned name shows which filter's suffix was added.
    script.answerSaveFileName(dir.filePath(QStringLiteral("out")), answered);

    QString selected = callerFilter;
    QCOMPARE(Dialogs::getSaveFileName(nullptr, QStringLiteral("保存"), QString(),
                                      QStringLiteral("PDF (*.pdf);;Excel (*.xls)"), &selected),
             expectedName.isEmpty() ? QString() : dir.filePath(expectedName));
    QCOMPARE(selected, expectedFilter);
    QCOMPARE(failures.messages.size(), fails ? 1 : 0);
}

// The dialog's own question covers the name it returns. When that name still lacks a suffix of
// the offered filters, the chosen filter's is added, and replacing an existing file under the
// completed name is asked here; No cancels.
void TestSeams::saveFileNameCompletedFromTheFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<std::optional<Answer>>("answer"); // none: no question
    QTest::addColumn<QString>("expected");             // empty: cancelled

    const QString xls = QStringLiteral("电子表格(*.xls)");
    const QString xlsx = QStringLiteral("电子表格(*.xlsx)");
    const QString pdf = QStringLiteral("PDF文件(*.pdf)");
    const std::optional<Answer> none;
    const QString a = QStringLiteral("a");
    QTest::newRow("no suffix: the filter's is added") << a << xls << QString() << none << QStringLiteral("a.xls");
    // The script returns "a", and the completed name a.xls exists, so MessageBox asks. No gives an
    // empty result.
    QTest::newRow("completed name exists, No") << a << xls << QStringLiteral("a.xls") << std::optional(Answer::No) << QString();
    QTest::newRow("completed name exists, Yes") << a << xls << QStringLiteral("a.xls") << std::optional(Answer::Yes) << QStringLiteral("a.xls");
    // Only the completed name counts: with the xlsx filter, an existing a.xls raises no question.
    QTest::newRow("the other filter's file is no matter") << a << xlsx << QStringLiteral("a.xls") << none << QStringLiteral("a.xlsx");
    // A typed offered suffix leaves the name as it is, and no question is asked here, since the
    // dialog has asked already.
    QTest::newRow("typed suffix: the dialog asked") << QStringLiteral("a.xls") << xls << QStringLiteral("a.xls") << none << QStringLiteral("a.xls");
    // Suffix matching ignores case. .XLSX is one of the offered suffixes, so it is kept even under
    // the xls filter.
    QTest::newRow("another offered suffix is kept") << QStringLiteral("b.XLSX") << xls << QString() << none << QStringLiteral("b.XLSX");
    // The part after the dot is not an offered suffix, so .pdf is added, and the existing
    // a.2024.pdf brings the question.
    QTest::newRow("a dot is no suffix, exists, No") << QStringLiteral("a.2024") << pdf << QStringLiteral("a.2024.pdf")
                                                    << std::optional(Answer::No) << QString();
}

void TestSeams::saveFileNameCompletedFromTheFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, existing);
    QFETCH(std::optional<Answer>, answer);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    // The earlier file is the one the completed name may hit.
    if (!existing.isEmpty()) {
        QFile file(dir.filePath(existing));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    MessageBox::Script messages;
    // An answer is queued only in rows that expect the question.
    if (answer)
        messages.answer(*answer);
    Dialogs::Script dialogs;
    dialogs.answerSaveFileName(dir.filePath(typed), filter);

    QString selected;
    QCOMPARE(Dialogs::getSaveFileName(nullptr, QStringLiteral("导出Excel"), dir.path(),
                                      QStringLiteral("PDF文件(*.pdf);;电子表格(*.xls);;电子表格(*.xlsx)"), &selected),
             expected.isEmpty() ? QString() : dir.filePath(expected));
    QCOMPARE(selected, filter);
    QCOMPARE(messages.shown().size(), answer ? 1 : 0);
    if (answer) {
        const MessageBox::Shown &question = messages.shown().first();
        // The question names the existing file with native separators.
        QCOMPARE(question.text, QStringLiteral("「%1」已经存在，是否替换它？").arg(QDir::toNativeSeparators(dir.filePath(existing))));
        QCOMPARE(question.title, QStringLiteral("操作提示"));
        QCOMPARE(question.buttons, Buttons::YesNo);
    }
    // The queued answer, if there was one, has been used.
    QCOMPARE(messages.pending(), 0);
}

void TestSeams::realDialogAfterScript_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<std::optional<QString>>("expected");

    QTest::newRow("text accepted") << Kind::Text << true << std::optional(QStringLiteral("输入的"));
    QTest::newRow("text cancelled") << Kind::Text << false << std::optional<QString>();
    QTest::newRow("colour accepted") << Kind::Color << true << std::optional(QStringLiteral("#00ff00"));
    QTest::newRow("colour cancelled") << Kind::Color << false << std::optional<QString>();
    QTest::newRow("font cancelled") << Kind::Font << false << std::optional<QString>();
}

void TestSeams::realDialogAfterScript()
{
    QFETCH(Kind, kind);
    QFETCH(bool, accept);
    QFETCH(std::optional<QString>, expected);
    m_strayWindows.reset();

    {
        // A script that ends before the request, so the real dialog must open.
        Dialogs::Script script;
    }
    ModalWatcher watcher([&](QWidget *w) {
        // The text and colour dialogs are given a value first, so an accepted dialog returns that
        // value.
        if (auto *input = qobject_cast<QInputDialog *>(w))
            input->setTextValue(QStringLiteral("输入的"));
        if (auto *colors = qobject_cast<QColorDialog *>(w))
            colors->setCurrentColor(Qt::green);
        auto *dialog = qobject_cast<QDialog *>(w);
        // Accepting the QDialog returns the value set above. Otherwise, closing the window counts
        // as a cancel.
        if (accept && dialog)
            dialog->accept();
        else
            w->close();
    });
    QCOMPARE(request(kind), expected);
    QCOMPARE(watcher.seen(), 1);
}

// The real save dialog gets the chosen filter's suffix, so typing "a" beside an existing a.xls
// brings its own question about a.xls.
void TestSeams::realSaveDialogAsksAboutTheCompletedName_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void TestSeams::realSaveDialogAsksAboutTheCompletedName()
{
    QFETCH(bool, replace);
    // Real dialogs open below, so the stray-window watcher is dropped.
    m_strayWindows.reset();
    QTemporaryDir dir;
    // An empty a.xls is enough to make "a" under the xls filter a name that already exists.
    QFile earlier(dir.filePath(QStringLiteral("a.xls")));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.close();

    QString question;
    bool askedByTheDialog = false;
    // The watcher for the replace question is made only once the file dialog is open, because each
    // watcher acts on the first modal window it sees and then stops.
    std::unique_ptr<ModalWatcher> boxes;
    ModalWatcher dialogs([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog) {
            w->close();
            return;
        }
        // The question box must have the file dialog as its parent, which shows that the dialog
        // asked and not MessageBox.
        boxes = std::make_unique<ModalWatcher>([&, dialog](QWidget *box) {
            if (auto *warning = qobject_cast<QMessageBox *>(box)) {
                question = warning->text();
                askedByTheDialog = warning->parentWidget() == dialog;
                warning->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            } else {
                box->close();
            }
        });
        // Typed into the name box, as a clerk does (selectFile can miss while the directory
        // is still being read).
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("a"));
        // Calling accept directly opens the dialog's own replace question inside this call, and
        // the second watcher answers it there.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);  // as Save does
        if (dialog->isVisible())  // No keeps the dialog open for another name
            dialog->reject();
    });
    // The xls filter is chosen up front, so the dialog completes "a" to a.xls.
    QString selected = QStringLiteral("电子表格(*.xls)");
    const QString chosen = Dialogs::getSaveFileName(nullptr, QStringLiteral("导出Excel"), dir.path(),
                                                    QStringLiteral("电子表格(*.xls);;电子表格(*.xlsx)"), &selected);
    // This watcher saw only the file dialog; the question went to the second watcher.
    QCOMPARE(dialogs.seen(), 1);
    QVERIFY2(question.contains(QStringLiteral("a.xls")), qPrintable(question));
    QVERIFY(askedByTheDialog);
    // Yes returns the existing a.xls. No leaves the dialog open, and the reject then gives an
    // empty name.
    QCOMPARE(chosen, replace ? dir.filePath(QStringLiteral("a.xls")) : QString());
}

// QTEST_MAIN makes a QApplication, which the real message boxes and dialogs need.
QTEST_MAIN(TestSeams)
#include "test_seams.moc"
