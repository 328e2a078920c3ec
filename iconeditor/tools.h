// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The six drawing tools, one small class each, all on the narrow base of tool.h.

#include "tool.h"

#include <memory>

namespace fern::editor {

// Codes 16 to 20: the line (no modifier) and the boxes (Shift hollow, Ctrl filled, Alt
// filled with the right colour).
class LineTool : public Tool {
public:
    void band(ToolContext& ctx) override;
    bool keepsFirstBand(int action) const override;
    bool release(ToolContext& ctx, QPointF releaseAt, Qt::MouseButton button, bool moved) override;
};

// Codes 32 to 36: a circle about the current point with the radius of the drag.
class CircleTool : public Tool {
public:
    void band(ToolContext& ctx) override;
    bool release(ToolContext& ctx, QPointF releaseAt, Qt::MouseButton button, bool moved) override;
};

// Codes 64 to 66: the dragged cells go to the copy buffer.
class CopyTool : public Tool {
public:
    void band(ToolContext& ctx) override;
    bool release(ToolContext& ctx, QPointF releaseAt, Qt::MouseButton button, bool moved) override;
};

// Code 128: the copy buffer's clip follows the pointer and is put down on release.
class PasteTool : public Tool {
public:
    void band(ToolContext& ctx) override;
    bool release(ToolContext& ctx, QPointF releaseAt, Qt::MouseButton button, bool moved) override;
};

// Code 256: flood fill of one region; code 258: every pixel of that colour replaced.
class FillTool : public Tool {
public:
    bool release(ToolContext& ctx, QPointF releaseAt, Qt::MouseButton button, bool moved) override;
};

// Code 512: the colour under the press goes to the button's colour.
class PickTool : public Tool {
public:
    bool release(ToolContext& ctx, QPointF releaseAt, Qt::MouseButton button, bool moved) override;
};

// The tool object for a tool code (the line tool for unknown codes).
Tool& toolFor(int toolCode);

// Runs one band pass again in invert mode, which removes the band; copy mode afterwards.
void eraseBand(Tool& tool, ToolContext& ctx);

}  // namespace fern::editor
