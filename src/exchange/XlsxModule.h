#pragma once

#include "exchange/SheetTable.h"

namespace vanteo {

class SheetRows;

// The functions of the .xlsx module (libxlsxwriter and libzip, which pull in libcrypto); see
// data/FeatureModule.h. They are WriteXlsx and ReadXlsx.
struct XlsxModule
{
    static constexpr const char *FileName = "vanteo-xlsx";
    static constexpr const char *FeatureName = "Excel工作簿";
    static constexpr int Version = 1;

    int version;
    bool (*write)(const SheetTable &table, const QString &path, QString *error);
    bool (*read)(const QString &path, SheetRows &rows, QString *error);
};

// WriteXlsx and ReadXlsx as the program reaches them: through the module, loaded at the first
// .xlsx file. Without the module they fail with the reason and touch no file.
bool WriteXlsxByModule(const SheetTable &table, const QString &path, QString *error);
bool ReadXlsxByModule(const QString &path, SheetRows &rows, QString *error);

} // namespace vanteo
