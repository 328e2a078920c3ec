// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names as the file system holds them. Linux names are bytes, usually UTF-8 but not
// always; a name that is not valid UTF-8 must still be listed, opened, written, renamed and
// deleted. So each byte that does not decode is carried in the QString as a lone low
// surrogate U+DC80..U+DCFF, which no valid UTF-8 decodes to, and nativeName() turns it back
// into the very same byte. Every path that reaches the file system goes through here, never
// through QFile::encodeName, which would turn such a byte into U+FFFD for good.

#include <QByteArray>
#include <QString>
#include <optional>

namespace fern {

QString fromNativeName(const char* bytes, qsizetype size);
inline QString fromNativeName(const QByteArray& bytes) { return fromNativeName(bytes.constData(), bytes.size()); }
// The exact bytes that fromNativeName() read; other text is written as UTF-8.
QByteArray nativeName(const QString& name);
// The name for captions, lists and messages: each carried byte shows as U+FFFD.
QString displayName(const QString& name);

// A path as Qt's own classes hand it back, with each byte that is not UTF-8 already turned
// into U+FFFD, matched against the file system: a part holding U+FFFD is looked up among the
// names in its folder that Qt would show the same way. One such name gives the path with its
// real bytes; none leaves the part as it stands (a name about to be made); two or more cannot
// be told apart, and give nullopt.
std::optional<QString> recoverNativePath(const QString& decoded);

// The current folder and the environment's values with their bytes kept.
QString currentFolder();
bool setCurrentFolder(const QString& folder);
QString environmentName(const char* variable);

}  // namespace fern
