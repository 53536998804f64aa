#include "data/DatabaseTemplate.h"

#include "data/DatabaseConnection.h"
#include "data/PartialFile.h"
#include "data/RunDirectory.h"

#include <QDir>
#include <QFileInfo>

namespace vanteo {

bool WriteDatabaseTemplate(const QString &path)
{
    // The engine would take a journal or log left beside the name for the new register's own
    // and play it back into it at the first open: such a name is not used, and what lies there
    // is not the program's to remove.
    if (QFileInfo::exists(path) || !DatabaseConnection::existingSideFiles(path).isEmpty())
        return false;
    PartialFile file(path);
    const QByteArray bytes = DatabaseTemplateBytes();
    return file.create() && file.file().write(bytes) == bytes.size() && file.place();
}

QStringList ListDatabaseFiles()
{
    return RegisterFilesIn(RunDirectory());
}

} // namespace vanteo
