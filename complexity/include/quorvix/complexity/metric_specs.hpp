#pragma once

#include <utility>

#include "quorvix/plugin_api/level.hpp"

namespace quorvix::complexity {

using MetricCatalogue =
    std::pair<plugin_api::Dictionary<plugin_api::AttributeSpec>, plugin_api::Dictionary<plugin_api::AttributeGroup>>;

// The 18 metric attributes that `annotate` writes and their four groups, built afresh.
MetricCatalogue metric_specs();

}  // namespace quorvix::complexity
