#pragma once
// The version of clusterlab's programs and library, as clustertool --version and the
// search log's run header say it.

constexpr const char* kClusterlabVersion = "1.0";
