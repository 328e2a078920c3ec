// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of the editor's tool bar buttons, drawn once in code (16 x 16).

#include <QIcon>
#include <QString>

namespace fern::editor {

QIcon editorIcon(const QString& key);

}  // namespace fern::editor
