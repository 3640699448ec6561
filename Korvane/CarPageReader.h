// The one-pass reader of a /car/list page.
//
// A page of 999 vehicles is about half a megabyte of JSON, and a large fleet is a hundred such
// pages. This reader goes through the body once, checking it as strictly as the general JSON
// reader does, and writes each vehicle's texts straight into its record, without a document
// in between.
//
// It reads the answers the service sends every day: a success envelope whose vehicles carry
// their nineteen members as texts, numbers, Booleans or null. Anything else (a refusal, a
// body that is no JSON, a missing or doubled member, a member of another type) it declines,
// and the caller reads the body with the general reader, which gives the same result or the
// exact refusal it always gave.
#pragma once

#include <string_view>

#include "Korvane/FleetList.h"

namespace Korvane {

// True when the body is such a page: `out` then holds total_results, and the vehicles when
// page_no lies within total_results (the vehicles are left as they were otherwise, as the
// general reader leaves them). False leaves `out` untouched.
bool ReadSuccessPage(std::string_view body, int page_no, TCars& out);

}  // namespace Korvane
