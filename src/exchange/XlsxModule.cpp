/*
 * Forwards .xlsx writing and reading to the function pointers of the XlsxModule that LoadModule
 * returns; when loading fails, both return false and pass the loader's reason on through error.
 */
#include "exchange/XlsxModule.h"

#include "data/FeatureModule.h"

namespace vanteo {

bool WriteXlsxByModule(const SheetTable &table, const QString &path, QString *error)
{
    QString failure;
    const XlsxModule *module = LoadModule<XlsxModule>(&failure);
    if (!module) {
        if (error)
            *error = failure;
        return false;
    }
    return module->write(table, path, error);
}

bool ReadXlsxByModule(const QString &path, SheetRows &rows, QString *error)
{
    const XlsxModule *module = LoadModule<XlsxModule>(error);
    return module && module->read(path, rows, error);
}

} // namespace vanteo
