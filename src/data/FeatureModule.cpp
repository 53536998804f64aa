#include "data/FeatureModule.h"

#include "data/InstallLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

namespace vanteo {

QString ModuleFilePath(const QString &fileName)
{
    return QDir(ModuleDirectory()).filePath(fileName + QStringLiteral(".so"));
}

const void *LoadModuleTable(const QString &fileName, const QString &featureName, int version, QString *error)
{
    static QMutex guard;
    // Loaded modules stay for the rest of the run: their code may be on any stack.
    static QHash<QString, const void *> tables;
    const QMutexLocker lock(&guard);
    if (const void *table = tables.value(fileName))
        return table;

    const QString path = ModuleFilePath(fileName);
    const auto fail = [&](const QString &reason) {
        *error = QStringLiteral("无法加载%1模块“%2”：%3").arg(featureName, QDir::toNativeSeparators(path), reason);
        return nullptr;
    };
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("找不到这个文件，请重新安装本程序。"));
    auto *library = new QLibrary(path);
    // Every symbol bound now: a module that lacks one fails here, not in the middle of its work.
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    const auto entry = reinterpret_cast<ModuleEntry>(library->resolve(ModuleEntryName));
    if (!entry) {
        const QString reason = library->errorString();
        delete library;
        return fail(QStringLiteral("文件已损坏或不是本程序的模块（%1），请重新安装本程序。").arg(reason));
    }
    const void *table = entry();
    if (!table || *static_cast<const int *>(table) != version) {
        // Left loaded: unloading code that has run is not worth the risk.
        return fail(QStringLiteral("模块的版本与本程序不符，请重新安装本程序。"));
    }
    tables.insert(fileName, table);
    return table;
}

} // namespace vanteo
