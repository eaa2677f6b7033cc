// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "text/text_types.h"
#include "web/event_pump.h"

namespace zevo {

// The page text of fetched body bytes: GBK as it stands, or converted to GBK from a charset
// that a meta tag in the first 1024 bytes declares. Pending window events run through
// `pumpEvents` after the declaration's decoding and at the end.
Text DecodePageText(const Bytes& body, const EventPump& pumpEvents = {});

} // namespace zevo
