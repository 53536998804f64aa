/*
 * Pulls the --format option out of a command's argument list, accepting either the separate or the
 * joined form.
 */
#include "CliFormat.h"

namespace vanteo::cli {

bool TakeFormatOption(QStringList &arguments, const QStringList &allowed, QString &format, QString &message)
{
    for (int i = 0; i < arguments.size(); ++i) {
        QString value;
        if (arguments[i] == u"--format") {
            if (i + 1 >= arguments.size()) {
                message = QStringLiteral("--format 后面缺少格式 / --format needs a value");
                return false;
            }
            value = arguments[i + 1];
            // Both the option and its value are removed, so the remaining arguments are only the
            // command's own.
            arguments.remove(i, 2);
        } else if (arguments[i].startsWith(u"--format=")) {
            // mid(9) skips the nine characters of "--format=", so a bare "--format=" yields an
            // empty value, which must then be in allowed.
            value = arguments[i].mid(9);
            arguments.remove(i);
        } else {
            continue;
        }
        if (!allowed.contains(value)) {
            message = QStringLiteral("不认识的格式「%1」，可用：%2 / unknown format").arg(value, allowed.join(u'|'));
            return false;
        }
        format = value;
        // Stepping back re-examines the entry that slid into slot i; a repeated option is taken
        // again, so the last one wins.
        --i;
    }
    return true;
}

} // namespace vanteo::cli
