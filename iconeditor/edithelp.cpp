// SPDX-License-Identifier: GPL-3.0-or-later
#include "edithelp.h"

#include <QHash>

namespace fern::editor {

// Finds the text by exact, case-sensitive match on the topic. The callers' topic strings, such as
// "Flip buttons" or "Set Mask Colour", must equal these keys letter for letter. Both statics are
// built once, on the first call, and shared by every later call.
QString helpText(const QString& topic)
{
    // Kept in one string because "Change Zoom" and "Magnify Zoom" show the same text; editing it
    // changes both topics.
    static const QString zoom = QStringLiteral("Repeated pressing of the zoom button will cycle through the Zoom options.");
    // The key "Line\\Box tool" holds a single backslash at run time, so a caller must pass
    // "Line\Box tool" with one backslash. A topic that is only spelled differently, such as
    // "Line/Box tool", finds nothing.
    static const QHash<QString, QString> texts = {
        {QStringLiteral("Line\\Box tool"),
         QStringLiteral("Hold down the Shift Key to Draw a Hollow Box; The Ctrl key to draw a Filled Box, or the Alt "
                        "Key for a Colour Filled Box.")},
        {QStringLiteral("Circle tool"),
         QStringLiteral("Hold down the Control Key to draw a Filled Circle, or the Alt Key for a Colour Filled Circle.")},
        {QStringLiteral("Copy tool"),
         QStringLiteral("Click and Drag the mouse to define the area to be copied to the Buffer. Release the mouse to "
                        "complete the action.")},
        {QStringLiteral("Paste tool"),
         QStringLiteral("Click the Left mouse button on the drawing area and drag the clip to where you want it pasted "
                        "on the image. Release the mouse button to Paste the clip.")},
        {QStringLiteral("Fill tool"),
         QStringLiteral("Fills a single colour. Hold down the Control key to replace a colour in the image with the "
                        "current colour.")},
        {QStringLiteral("Colour Pick tool"),
         QStringLiteral("Sets the current right or left colour to the colour under the cross hairs when the "
                        "appropriate button is clicked.")},
        {QStringLiteral("Change Zoom"), zoom},
        {QStringLiteral("Magnify Zoom"), zoom},
        {QStringLiteral("Colour Palette"),
         QStringLiteral("Presents the standard Windows Colour. Only solid (non-dithered) colours should be used for "
                        "Icons.")},
        {QStringLiteral("Undo"), QStringLiteral("Reverses last drawing action.")},
        {QStringLiteral("New File"), QStringLiteral("Replaces current Image with blank drawing area.")},
        {QStringLiteral("Save current Image"),
         QStringLiteral("Saves the current Image to a disk file as either an Icon using the current mask colour or a "
                        "bitmap (mask colour has no effect).")},
        {QStringLiteral("Open File"),
         QStringLiteral("Open a disk file for editing. Can be either a BMP or ICO file. BMP files greater than 32x32 "
                        "pixels will be cropped. Use Fernscope to convert images from other formats into Icon files to "
                        "edit them.")},
        {QStringLiteral("Flip/Nudge button"),
         QStringLiteral("Switches the Flip/Nudge (Arrow) buttons between Flip and Nudge.")},
        {QStringLiteral("Nudge buttons"),
         QStringLiteral("Allow you to adjust the position of the image by 'nudging' it left, right, up, and down 1 "
                        "pixel at a time. Affects the whole image. Use the Flip/Nudge button to toggle between Flip "
                        "and Nudge modes.")},
        {QStringLiteral("Flip buttons"),
         QStringLiteral("Allow you to adjust the position of the image by 'flipping' it left<-> right (X Axis) and "
                        "up<->down (Y Axis). Affects the whole image. Use the Flip/Nudge button to toggle between "
                        "Flip and Nudge modes.")},
        {QStringLiteral("Special Menu"),
         QStringLiteral("The Special Menu provides a number of graphics operations that you can use for "
                        "experimentation for visual affects. The operations are cumulative and use the Copy Buffer "
                        "against the Current Image. The choices that start with 'Pat' use the current drawing "
                        "colour.")},
        {QStringLiteral("Set Mask Colour"),
         QStringLiteral("Sets the colour that will be transparent in the current Image if it is saved as an Icon. Only "
                        "solid colours should be used. Changing the Mask Colour will affect the whole image. Does not "
                        "apply to Fernscope.")},
    };
    // QHash::value leaves the table unchanged and gives a default-constructed, empty QString for a
    // topic it does not hold. A caller can therefore test the result with isEmpty().
    return texts.value(topic);
}

}  // namespace fern::editor
