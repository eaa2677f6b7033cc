#pragma once

#include "text/text_types.h"

namespace zevo {

// The page text of fetched body bytes: GBK as it stands, or converted to GBK from a charset
// that a meta tag in the first 1024 bytes declares.
Text DecodePageText(const Bytes& body);

} // namespace zevo
