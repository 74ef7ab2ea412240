// The length at which the near-point clean-up (Cpline::delete_near) takes a segment for none,
// shared with the steps that tell in advance what that clean-up will do.
#pragma once

constexpr double kCollapsed = 0.033;  // a segment this short is no segment, whatever the distance asked
