#pragma once

#include "exchange/PageFetcher.h"

namespace vanteo {

// The functions of the network module (Qt Network, which pulls in Kerberos, the proxy
// resolver and TLS); see data/FeatureModule.h. They are FetchUrl and SystemReportsNoNetwork.
struct NetworkModule
{
    static constexpr const char *FileName = "vanteo-network";
    static constexpr const char *FeatureName = "网络";
    static constexpr int Version = 1;

    int version;
    FetchResult (*fetch)(const FetchRequest &request);
    bool (*systemReportsNoNetwork)(const QString &address);
};

// FetchUrl of a GET as the program reaches it: through the module, loaded at the first fetch.
// Without the module nothing is fetched and *error says why.
FetchResult FetchUrlByModule(const QString &address, QString *error);
// SystemReportsNoNetwork through the module; false without it, so that the fetch reports why.
bool SystemReportsNoNetworkByModule(const QString &address);

} // namespace vanteo
