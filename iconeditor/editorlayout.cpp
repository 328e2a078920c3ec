// SPDX-License-Identifier: GPL-3.0-or-later
#include "editorlayout.h"

namespace fern::editor {

// Every value is in twips. Each key is a widget object name that Form_Resize looks up; keys with
// no matching widget are skipped there. Rectangles depend on earlier ones, so the order of steps
// matters: the canvas first, then the top-right controls, the magnifier, the boxes, the tool bar
// and the colour rows.
QMap<QString, QRectF> editorLayout(const EditorLayoutInput& in)
{
    QMap<QString, QRectF> r;
    const double W = in.client.width(), H = in.client.height();
    const QRectF& eb = in.editbar;

    // The editbar's top margin is repeated below it. With the editbar at top 0, as Form_Resize
    // passes it, the canvas starts directly under the editbar.
    const QRectF canvas(0, 2 * eb.top() + eb.height(), in.canvas.width(), in.canvas.height());
    r[QStringLiteral("editpic")] = canvas;
    // The bottom row keeps its left positions and widths; it only follows the canvas down.
    static const double lefts[5] = {0, 1170, 1860, 2535, 3240};
    static const double widths[5] = {1155, 675, 660, 690, 660};
    static const char* row[5] = {"infoline", "Label1", "Label2", "Label3", "Label4"};
    for (int i = 0; i < 5; ++i)
        r[QString::fromLatin1(row[i])] = QRectF(lefts[i], canvas.bottom(), widths[i], in.bottomLabelHeight);

    // The mask button follows Shape1 directly, so its right edge sits 100 twips in from the
    // client's right edge.
    const double shapeRight = W - (in.maskbtn.width() + 100);
    // Shape1 is centred vertically on the editbar's middle. Command1 shares its top.
    const QRectF shape(shapeRight - in.shape1.width(), eb.top() + eb.height() / 2 - in.shape1.height() / 2,
                       in.shape1.width(), in.shape1.height());
    r[QStringLiteral("Shape1")] = shape;
    r[QStringLiteral("maskbtn")] = QRectF(shape.right(), shape.top(), in.maskbtn.width(), in.maskbtn.height());
    const QRectF command1(shape.left() - 100 - in.command1.width(), shape.top(), in.command1.width(),
                          in.command1.height());
    r[QStringLiteral("Command1")] = command1;
    // NToolbar is centred in the gap between the editbar and Command1. For example, an editbar
    // right of 2000 and a Command1 left of 4000 put its centre at 3000.
    const double gapMiddle = eb.right() + (command1.left() - eb.right()) / 2;
    r[QStringLiteral("NToolbar")] =
        QRectF(gapMiddle - in.ntoolbar.width() / 2, eb.top(), in.ntoolbar.width(), in.ntoolbar.height());

    const QRectF mag(canvas.right(), canvas.top(), in.magnifier.width(), in.magnifier.height());
    r[QStringLiteral("Magnifypic")] = mag;
    static const char* boxes[3] = {"thumb1", "undopic", "clipbuffer"};
    static const char* labels[3] = {"Text2", "Text3", "Text1"};
    double right = mag.right();
    // The boxes run right to left from the magnifier's right edge: thumb1, then undopic, then
    // clipbuffer. Each has its label beneath it. With mag.right 5000 and a box width of 600,
    // thumb1 spans 4400 to 5000 and clipbuffer 3200 to 3800.
    for (int i = 0; i < 3; ++i) {
        const QRectF box(right - in.box.width(), mag.bottom(), in.box.width(), in.box.height());
        r[QString::fromLatin1(boxes[i])] = box;
        r[QString::fromLatin1(labels[i])] = QRectF(box.left(), box.bottom(), box.width(), in.boxLabelHeight);
        right = box.left();
    }
    const double labelsBottom = mag.bottom() + in.box.height() + in.boxLabelHeight;

    // The tool bar sits on the client's bottom edge, 10 twips right of the canvas. Label5 starts
    // 10 twips above the magnifier's bottom.
    const QRectF toolbar(canvas.right() + 10, H - in.toolbar.height(), in.toolbar.width(), in.toolbar.height());
    r[QStringLiteral("Toolbar")] = toolbar;
    r[QStringLiteral("Label5")] = QRectF(toolbar.left(), mag.bottom() - 10, toolbar.width(), in.label5Height);

    const QRectF curl(toolbar.right(), labelsBottom + 25, in.swatch.width(), in.swatch.height());
    r[QStringLiteral("curlcol")] = curl;
    // Each scroll bar reaches to 25 twips from the right edge. If the swatch already lies beyond
    // that, the width is negative, and Form_Resize turns it into 1 pixel.
    const QRectF colscroll(curl.right(), curl.top(), W - 25 - curl.right(), in.scrollHeight);
    r[QStringLiteral("colscroll")] = colscroll;
    const QRectF curr(curl.left(), colscroll.bottom(), in.swatch.width(), in.swatch.height());
    r[QStringLiteral("currcol")] = curr;
    const QRectF colscrolr(curr.right(), curr.top(), W - 25 - curr.right(), in.scrollHeight);
    r[QStringLiteral("colscrolr")] = colscrolr;
    const QRectF text5(curr.left() + 20, colscrolr.bottom(), W - (curr.left() + 20), in.text5Height);
    r[QStringLiteral("Text5")] = text5;
    // Text4 takes whatever height remains down to the client's bottom. A negative remainder also
    // ends up as 1 pixel in Form_Resize.
    r[QStringLiteral("Text4")] = QRectF(text5.left(), text5.bottom(), text5.width(), H - text5.bottom());
    return r;
}

QSizeF editorWindowSize(QSizeF canvas, QSizeF magnifier, double editbarHeight)
{
    // This is the outer window size in twips. For example, a 4800 x 4800 canvas, a 2400-wide
    // magnifier and a 450-high editbar give 7300 x 6390.
    return QSizeF(canvas.width() + magnifier.width() + 100, canvas.height() + 3.5 * editbarHeight + 15);
}

}  // namespace fern::editor
