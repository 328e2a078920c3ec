// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolselection.h"

namespace fern::editor {

// The array's order sets the button numbers: entry 0 is button 1 (colour pick) and entry 5 is
// button 6 (fill).
const std::array<QString, 6>& ToolSelection::keys()
{
    static const std::array<QString, 6> k = {QStringLiteral("getcolr"), QStringLiteral("doline"),
                                             QStringLiteral("docircle"), QStringLiteral("docut"),
                                             QStringLiteral("dopaste"), QStringLiteral("dofill")};
    return k;
}

int ToolSelection::indexOf(const QString& key)
{
    // Returns the position plus one, so "docircle" gives 3. Any key not in the array gives 0.
    for (size_t i = 0; i < keys().size(); ++i)
        if (keys()[i] == key)
            return int(i) + 1;
    return 0;
}

bool ToolSelection::anyDown() const
{
    for (bool d : down_)
        if (d)
            return true;
    return false;
}

void ToolSelection::onlyDown(int button)
{
    // Only buttons 2 to 6 are touched, so the colour-pick state in down_[0] survives. onlyDown(0)
    // raises all five.
    for (int b = 2; b <= 6; ++b)
        down_[size_t(b - 1)] = b == button;
}

QString ToolSelection::clicked(const QString& key, bool downAfter, EditState& state)
{
    const int button = indexOf(key);
    if (button == 1) {
        // The colour-pick button: whatever its state.
        down_[0] = downAfter;
        // Keeps the tool in use before the switch to Pick.
        state.lasttool = state.curtool;
        state.curtool = toolcode::Pick;
        state.toolon = true;
        return QStringLiteral("Colour Pick tool");
    }
    if (button == 0)
        return QString();
    // Both tables are indexed by button number. Entries 0 and 1 are never read, because buttons 0
    // and 1 returned above.
    static const int codes[7] = {0, toolcode::Pick, toolcode::Line, toolcode::Circle,
                                 toolcode::Copy, toolcode::Paste, toolcode::Fill};
    static const char* topics[7] = {"", "", "Line\\Box tool", "Circle tool", "Copy tool", "Paste tool", "Fill tool"};
    if (downAfter) {
        onlyDown(button);
        state.curtool = codes[button];
        state.toolon = true;
        return QString::fromLatin1(topics[button]);
    }
    if (button == 2) {
        // The line button clicked up: no tool at all.
        onlyDown(0);
        state.toolon = false;
        return QString();
    }
    // Any other tool button clicked up goes back to the line/box tool.
    onlyDown(2);
    state.curtool = toolcode::Line;
    state.toolon = true;
    // Only the fill button, clicked up, still names a topic; the others leave the help as it is.
    return button == 6 ? QStringLiteral("Fill tool") : QString();
}

QString ToolSelection::select(const QString& key, EditState& state) { return clicked(key, true, state); }

}  // namespace fern::editor
