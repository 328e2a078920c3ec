// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// 8-bit text in the code pages of the Windows world: 1252 built in (it is by far the most
// common and must never depend on the platform's converters), the others through Qt's
// converters where the platform has them, falling back to Latin-1.

#include <QByteArrayView>
#include <QString>

namespace fern {

QString decodeCodePage(QByteArrayView bytes, int codePage);
// The code page of a font charset (ANSI_CHARSET 0 -> 1252, RUSSIAN_CHARSET 204 -> 1251, ...).
int codePageOfCharset(int charset);

}  // namespace fern
