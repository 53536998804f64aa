#include "data/FeatureModule.h"

#include "data/InstallLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QList>
#include <QMutex>

#include <memory>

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
    // Never destroyed, so the libraries stay reachable to the end.
    static auto *libraries = new QList<QLibrary *>;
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
    auto library = std::make_unique<QLibrary>(path);
    // Every symbol bound now: a module that lacks one fails here, not in the middle of its work.
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    const auto entry = reinterpret_cast<ModuleEntry>(library->resolve(ModuleEntryName));
    if (!entry)
        return fail(QStringLiteral("文件已损坏、不是本程序的模块或缺少它要用的系统库（%1），请重新安装本程序。").arg(library->errorString()));
    // Kept, and never unloaded, from here on even when refused: its code has run.
    libraries->append(library.release());
    const void *table = entry();
    if (!table || *static_cast<const int *>(table) != version)
        return fail(QStringLiteral("模块的版本与本程序不符，请重新安装本程序。"));
    tables.insert(fileName, table);
    return table;
}

} // namespace vanteo
