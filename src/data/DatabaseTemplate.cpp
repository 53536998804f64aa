#include "data/DatabaseTemplate.h"

#include "data/RunDirectory.h"

#include <QDir>
#include <QFile>

namespace vanteo {

bool WriteDatabaseTemplate(const QString &path)
{
    // NewOnly makes "the file is already there" and "create it" one step, so an existing register
    // is never touched.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray bytes = DatabaseTemplateBytes();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        file.remove();
        return false;
    }
    return true;
}

QStringList ListDatabaseFiles()
{
    // Unsorted: the names come in the order the directory listing yields them.
    const QStringList names = QDir(RunDirectory()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    QStringList databases;
    for (const QString &name : names) {
        if (name.endsWith(u"mdb", Qt::CaseSensitive))
            databases.append(name);
    }
    return databases;
}

} // namespace vanteo
