// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's help boxes: each topic with its text.

#include <QString>

namespace fern::editor {

// The help text of a topic; empty for an unknown topic.
QString helpText(const QString& topic);

}  // namespace fern::editor
