// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Program texts (GBK) at the toolkit's edge.

#include <QString>

#include "text/text_types.h"

namespace zevo {

QString ToQString(const Text& text);
Text ToText(const QString& text);

} // namespace zevo
