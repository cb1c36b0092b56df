// Which proxy the pages and the update check go through: the desktop's own settings (GNOME's,
// a PAC file among them), or http_proxy, https_proxy and no_proxy where the session sets only
// those.
#pragma once

#include <gio/gio.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/GObjectPtr.h"

namespace delvaronte {

// GNOME's org.gnome.system.proxy, as far as it matters here.
struct GnomeProxy {
    std::string mode;  // "none", "manual" or "auto"
    std::string httpHost, httpsHost;
    int httpPort = 0, httpsPort = 0;
    std::vector<std::string> ignoreHosts;
};

struct ProxySources {
    std::optional<GnomeProxy> gnome;             // when the desktop's schema is installed
    std::string httpProxy, httpsProxy, noProxy;  // the environment's, lower case first
};

struct ProxyChoice {
    // System: the system's own resolver decides (nothing set, or GNOME's automatic mode and
    // its PAC file); Custom: the proxies below.
    enum class Mode { System, Custom };
    Mode mode = Mode::System;
    std::map<std::string, std::string> proxies;  // scheme ("http", "https") to proxy address
    std::vector<std::string> ignoreHosts;
    // A user and password written in the environment's address ("http://alice:secret@proxy:3128"),
    // by the proxy's host; taken out of the address, and given only when that proxy asks.
    struct Credentials {
        std::string user, password;
        bool operator==(const Credentials&) const = default;
    };
    std::map<std::string, Credentials> credentials;
};

// GNOME's manual or automatic settings first; the environment's when GNOME sets none.
ProxyChoice chooseProxies(const ProxySources& sources);

// What this session says now: GSettings (when the schema is there) and the environment.
ProxySources readProxySources();

// A resolver for a choice; empty for the system's.
GRef<GProxyResolver> proxyResolverFor(const ProxyChoice& choice);

}  // namespace delvaronte
