#pragma once

#include "text/text_types.h"

namespace zevo {

// One GET of `address`, redirects followed (http and https only); the body whatever the
// status; empty for an empty address or a failed connection; the bytes so far when the
// transfer breaks off.
Bytes HttpReadFile(const Text& address);

} // namespace zevo
