#include "platform/network_http.h"

// Loaded by LoadedNetwork at the first download.
extern "C" Q_DECL_EXPORT Network* korvane_http_network()
{
    return new HttpNetwork;
}
