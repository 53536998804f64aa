// The network module: the update check's fetch, with Qt Network loaded only when it runs.
#include "exchange/NetworkModule.h"

namespace vanteo {
namespace {

FetchResult fetch(const FetchRequest &request)
{
    return FetchUrl(request);
}

constexpr NetworkModule table{NetworkModule::Version, fetch, SystemReportsNoNetwork};

} // namespace
} // namespace vanteo

extern "C" Q_DECL_EXPORT const void *vanteo_module_entry()
{
    return &vanteo::table;
}
