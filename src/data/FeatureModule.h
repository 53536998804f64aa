#pragma once

// Parts of the program that need large libraries of their own (charts, spreadsheet files,
// formulas, the network) are built as modules: shared libraries loaded the first time their
// feature is used, so that a start of the program does not load those libraries at all.
//
// A module exports one C function, vanteo_module_entry, that returns its table of functions. A
// table starts with its interface version, so a module left over from another build is refused
// instead of called with the wrong arguments. Each table type names its module and feature:
//
//   struct ChartsModule {
//       static constexpr const char *FileName = "vanteo-charts";
//       static constexpr const char *FeatureName = "图表";
//       static constexpr int Version = 1;
//       int version;
//       ...function pointers...
//   };

#include <QString>

#include <atomic>

namespace vanteo {

// The function every module exports.
inline constexpr const char *ModuleEntryName = "vanteo_module_entry";
using ModuleEntry = const void *(*)();

// The file of module fileName ("vanteo-charts") in ModuleDirectory().
QString ModuleFilePath(const QString &fileName);

// The table of module fileName, loaded once and kept for the rest of the run. Null when the
// module is missing, cannot be loaded or is of another version; *error then says so to the
// operator, naming the feature ("无法加载图表模块…").
const void *LoadModuleTable(const QString &fileName, const QString &featureName, int version, QString *error);

template <class Table>
const Table *LoadModule(QString *error)
{
    // Asked per cell by some features: after the first success no lock is taken.
    static std::atomic<const Table *> loaded{nullptr};
    if (const Table *table = loaded.load(std::memory_order_acquire))
        return table;
    QString reason;
    const auto *table = static_cast<const Table *>(LoadModuleTable(
        QString::fromUtf8(Table::FileName), QString::fromUtf8(Table::FeatureName), Table::Version, &reason));
    if (table)
        loaded.store(table, std::memory_order_release);
    else if (error)
        *error = reason;
    return table;
}

} // namespace vanteo
