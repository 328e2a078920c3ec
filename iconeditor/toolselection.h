// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tool bar's tool buttons and what a click on one selects: buttons 2 to 6 (line/box,
// circle, copy, paste, fill) form a group of two-state buttons; the colour-pick button 1
// stands apart and only remembers the tool to go back to.

#include "editstate.h"

#include <QString>
#include <array>

namespace fern::editor {

class ToolSelection {
public:
    static const std::array<QString, 6>& keys();  // getcolr, doline, docircle, docut, dopaste, dofill
    static int indexOf(const QString& key);        // 1 to 6, 0 for an unknown key

    bool isDown(int button) const { return down_.at(size_t(button - 1)); }
    bool anyDown() const;

    // A click on a button, given its state after the click; returns the help topic to show,
    // or an empty string when the help stays.
    QString clicked(const QString& key, bool downAfter, EditState& state);
    // A menu item or the double-click: the button goes down and the selection runs.
    QString select(const QString& key, EditState& state);

private:
    void onlyDown(int button);
    std::array<bool, 6> down_{};
};

}  // namespace fern::editor
