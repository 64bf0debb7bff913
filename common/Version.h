#pragma once
// The version of clusterlab's programs and library, as clustertool --version and the
// search log's run header say it.

namespace common {

constexpr const char* kClusterlabVersion = "1.0";

}  // namespace common
