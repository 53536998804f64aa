/*
 * Opens Qt's standard dialogs. While a Dialogs::Script lives, each request is instead recorded as
 * a Prompt and answered from the script's queue. Every static function checks the single
 * registered script first; a cancel comes back as std::nullopt, an empty name or false. Save names
 * pass through finalSaveName on both paths, so suffix completion and the extra replace question
 * apply to scripted answers too. A Script registers itself on construction and unregisters on
 * destruction, and take uses its queued replies in order.
 */
#include "ui/Dialogs.h"

#include "ui/MessageBox.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMetaEnum>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace vanteo {

namespace {

// Holds the live Script, or null. It is set by the first Script's constructor and cleared only by
// that Script's destructor.
Dialogs::Script *g_script = nullptr;

// Gives the enumerator's name from Q_ENUM metadata, for use in failure messages.
QString name(Dialogs::Kind kind)
{
    return QString::fromLatin1(QMetaEnum::fromType<Dialogs::Kind>().valueToKey(int(kind)));
}

// The suffixes a filter offers, without the dot: "电子表格(*.xls *.xlsx)" gives xls and xlsx.
QStringList suffixesOf(const QString &filter)
{
    // Captures what follows "*." up to a space, semicolon, bracket or wildcard: "*.*" offers
    // nothing, and "*.tar.gz" offers tar.gz.
    static const QRegularExpression pattern(QStringLiteral(R"(\*\.([^\s;()*?]+))"));
    QStringList suffixes;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(filter))
        suffixes.append(match.captured(1));
    return suffixes;
}

// The name the file is written under: as chosen when it ends in a suffix one of the filters
// offers, otherwise with the chosen filter's first suffix added. The dialog asked before
// replacing the chosen name only, so replacing a file under a completed name is asked here.
// Empty when the operator keeps that file.
QString finalSaveName(QWidget *parent, const QString &chosen, const QStringList &filters, const QString &selectedFilter)
{
    if (chosen.isEmpty())
        return {};
    // All filters are searched at once, so a name ending in another filter's suffix is kept as
    // chosen. The match ignores case, so report.XLSX counts as xlsx.
    const QStringList offered = suffixesOf(filters.join(QStringLiteral(";;")));
    const QString fileName = QFileInfo(chosen).fileName();
    for (const QString &suffix : offered) {
        if (fileName.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
            return chosen;
    }
    const QString suffix = suffixesOf(selectedFilter).value(0);
    // A chosen filter with no suffix, such as "*", leaves the name as chosen.
    if (suffix.isEmpty())
        return chosen;
    // Example: "report" chosen under "电子表格(*.xls *.xlsx)" becomes "report.xls". Any answer but Yes
    // to the question returns empty, which callers see as a cancel.
    const QString completed = chosen + QLatin1Char('.') + suffix;
    if (QFileInfo::exists(completed)
        && MessageBox::show(parent, QStringLiteral("「%1」已经存在，是否替换它？").arg(QDir::toNativeSeparators(completed)),
                            QStringLiteral("操作提示"), MessageBox::Icon::Warning, MessageBox::Buttons::YesNo)
               != MessageBox::Answer::Yes)
        return {};
    return completed;
}

} // namespace

std::optional<QString> Dialogs::getText(QWidget *parent, const QString &title,
                                        const QString &label, const QString &text)
{
    if (g_script) {
        const auto reply = g_script->take({Kind::Text, title, label, text, {}});
        return reply ? std::optional(reply->text) : std::nullopt;
    }
    bool ok = false;
    const QString result = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    return ok ? std::optional(result) : std::nullopt;
}

QString Dialogs::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (g_script) {
        const auto reply = g_script->take({Kind::OpenFileName, caption, {}, dir, filter});
        return reply ? reply->text : QString();
    }
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString Dialogs::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter, QString *selectedFilter)
{
    const QStringList filters = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    // The caller's filter counts only when it is exactly one of the split filters. Otherwise the
    // first filter is used, or an empty one when filter has none.
    QString chosenFilter = selectedFilter && filters.contains(*selectedFilter) ? *selectedFilter : filters.value(0);
    QString chosen;
    if (!g_script) {
        QFileDialog dialog(parent, caption, dir, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectNameFilter(chosenFilter);
        // The dialog completes a name typed without a suffix itself, so its own question
        // about replacing a file is about the name that is written.
        dialog.setDefaultSuffix(suffixesOf(chosenFilter).value(0));
        // Switching filters in the dialog moves the default suffix along, so completion follows
        // the filter finally chosen.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString &picked) { dialog.setDefaultSuffix(suffixesOf(picked).value(0)); });
        if (dialog.exec() != QDialog::Accepted)
            return {};
        chosen = dialog.selectedFiles().value(0);
        chosenFilter = dialog.selectedNameFilter();
    } else {
        // The scripted path is taken as chosen with no replace question of its own; only a
        // completed name can still be asked about.
        const auto reply = g_script->take({Kind::SaveFileName, caption, {}, dir, filter});
        if (!reply)
            return {};
        // A queued filter must match one of the split filters exactly; anything else fails and
        // cancels.
        if (!reply->filter.isEmpty() && !filters.contains(reply->filter)) {
            g_script->fail(QStringLiteral("Queued filter \"%1\" is not one of \"%2\" (save dialog \"%3\")")
                               .arg(reply->filter, filter, caption));
            return {};
        }
        // Like the real dialog: the answered filter, else the caller's choice, else the first.
        if (!reply->filter.isEmpty())
            chosenFilter = reply->filter;
        chosen = reply->text;
    }
    // Cancelled and failed requests return earlier, so they leave *selectedFilter unchanged.
    if (selectedFilter)
        *selectedFilter = chosenFilter;
    // This can still be empty when the operator keeps an existing file under the completed name.
    return finalSaveName(parent, chosen, filters, chosenFilter);
}

std::optional<QFont> Dialogs::getFont(QWidget *parent, const QFont &initial, const QString &title)
{
    if (g_script) {
        const auto reply = g_script->take({Kind::Font, title, {}, initial.toString(), {}});
        return reply ? std::optional(reply->font) : std::nullopt;
    }
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parent, title);
    return ok ? std::optional(font) : std::nullopt;
}

std::optional<QColor> Dialogs::getColor(QWidget *parent, const QColor &initial, const QString &title)
{
    if (g_script) {
        const auto reply = g_script->take({Kind::Color, title, {}, initial.name(), {}});
        return reply ? std::optional(reply->color) : std::nullopt;
    }
    // The colour dialog reports a cancel as an invalid colour.
    const QColor color = QColorDialog::getColor(initial, parent, title);
    return color.isValid() ? std::optional(color) : std::nullopt;
}

bool Dialogs::print(QWidget *parent, QPrinter *printer)
{
    // Returns true only for an accepted Print reply; answerPrint(false), a cancel or a failure
    // give false. A null printer records an empty name.
    if (g_script)
        return g_script->take({Kind::Print, {}, {}, printer ? printer->printerName() : QString(), {}})
            .has_value();
    // The dialog works on printer itself, so accepted settings stay in it for the caller.
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

Dialogs::Script::Script()
{
    if (g_script) {
        // The live script keeps answering; this one only reports the mistake.
        g_script->fail(QStringLiteral("A second Dialogs::Script was created while one is live"));
        return;
    }
    g_script = this;
}

Dialogs::Script::~Script()
{
    // Only the registered script clears the pointer, so destroying a rejected second script leaves
    // the live one answering.
    if (g_script == this)
        g_script = nullptr;
}

void Dialogs::Script::answerText(const QString &text) { m_queue.append({Kind::Text, text}); }

// An empty selectedFilter keeps the filter the caller started with.
void Dialogs::Script::answerSaveFileName(const QString &path, const QString &selectedFilter)
{
    m_queue.append({Kind::SaveFileName, path, selectedFilter});
}

void Dialogs::Script::answerOpenFileName(const QString &path) { m_queue.append({Kind::OpenFileName, path}); }

void Dialogs::Script::answerFont(const QFont &font)
{
    Reply reply{Kind::Font};
    reply.font = font;
    m_queue.append(reply);
}

void Dialogs::Script::answerColor(const QColor &color)
{
    Reply reply{Kind::Color};
    reply.color = color;
    m_queue.append(reply);
}

void Dialogs::Script::answerPrint(bool accepted)
{
    Reply reply{Kind::Print};
    reply.accepted = accepted;
    m_queue.append(reply);
}

// A reply with no kind cancels a request of any kind without a failure.
void Dialogs::Script::cancel() { m_queue.append(Reply{}); }

const QList<Dialogs::Prompt> &Dialogs::Script::prompts() const { return m_prompts; }

qsizetype Dialogs::Script::pending() const { return m_queue.size(); }

std::optional<Dialogs::Script::Reply> Dialogs::Script::take(const Prompt &prompt)
{
    // Every request is recorded before any check, so prompts() also lists the ones that failed.
    m_prompts.append(prompt);
    const auto describe = [&] {
        return QStringLiteral("%1 dialog \"%2\" (%3)")
            .arg(name(prompt.kind), prompt.title, prompt.label);
    };
    if (m_queue.isEmpty()) {
        fail(QStringLiteral("No answer queued for %1").arg(describe()));
        return std::nullopt;
    }
    // Replies are used in the order they were queued; a mismatched reply is still removed from the
    // queue.
    const Reply reply = m_queue.takeFirst();
    if (reply.kind && *reply.kind != prompt.kind) {
        fail(QStringLiteral("Queued %1 answer does not fit %2").arg(name(*reply.kind), describe()));
        return std::nullopt;
    }
    // A cancel, or a Print reply that was not accepted, ends as std::nullopt without a failure.
    if (!reply.kind || !reply.accepted)
        return std::nullopt;
    return reply;
}

} // namespace vanteo
