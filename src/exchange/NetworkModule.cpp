/*
 * Forwards fetches and reachability checks to the separately loaded network module. When
 * LoadModule yields nothing, a fetch returns an empty FetchResult and the check answers false.
 */
#include "exchange/NetworkModule.h"

#include "data/FeatureModule.h"

namespace vanteo {

FetchResult FetchUrlByModule(const QString &address, QString *error)
{
    const NetworkModule *module = LoadModule<NetworkModule>(error);
    if (!module)
        return {};
    FetchRequest request;
    request.address = address;
    return module->fetch(request);
}

bool SystemReportsNoNetworkByModule(const QString &address)
{
    const NetworkModule *module = LoadModule<NetworkModule>(nullptr);
    return module && module->systemReportsNoNetwork(address);
}

} // namespace vanteo
