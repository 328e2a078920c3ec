// SPDX-License-Identifier: GPL-3.0-or-later
#include "editoricons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>

namespace fern::editor {

namespace {
// Only the signs of dx and dy matter, and dx is checked first. (0, 0) therefore draws the down
// arrow.
void arrow(QPainter& p, int dx, int dy)
{
    // A filled triangle pointing along (dx, dy), centred in the 16 x 16 square.
    QPolygon tri;
    // Each triangle reaches 8 pixels along its direction and spans 10 pixels across it. For
    // example, the left arrow has its tip at (3, 8) and its base on x = 11 from y = 3 to 13.
    if (dx < 0)
        tri << QPoint(3, 8) << QPoint(11, 3) << QPoint(11, 13);
    else if (dx > 0)
        tri << QPoint(13, 8) << QPoint(5, 3) << QPoint(5, 13);
    else if (dy < 0)
        tri << QPoint(8, 3) << QPoint(3, 11) << QPoint(13, 11);
    else
        tri << QPoint(8, 13) << QPoint(3, 5) << QPoint(13, 5);
    // The outline keeps the caller's pen, black and 1 pixel wide in editorIcon, so each arrow is
    // solid black.
    p.setBrush(Qt::black);
    p.drawPolygon(tri);
}
}  // namespace

// An unknown key matches no branch and gives a fully transparent 16 x 16 icon. Every picture
// starts with a 1-pixel black pen, which some branches replace.
QIcon editorIcon(const QString& key)
{
    QPixmap pm(16, 16);
    // A new QPixmap's contents are undefined, so it is cleared before anything is drawn on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    if (key == QLatin1String("newfile")) {
        p.setBrush(Qt::white);
        // A page with its top-right corner cut from (10, 1) to (13, 4). The two lines that follow
        // draw the fold.
        p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)}));
        p.drawLine(10, 1, 10, 4);
        p.drawLine(10, 4, 13, 4);
    } else if (key == QLatin1String("openfile")) {
        p.setBrush(QColor(255, 255, 0));
        p.drawRect(1, 5, 12, 8);
        p.drawRect(1, 3, 5, 2);
    } else if (key == QLatin1String("savefile")) {
        p.setBrush(QColor(0, 0, 128));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 7, 5);
        p.fillRect(4, 9, 8, 5, QColor(192, 192, 192));
    } else if (key == QLatin1String("docolour")) {
        // Four 7 x 7 squares in a 2 x 2 grid; i = 3 gives x = 8, y = 8. The outline is drawn
        // afterwards with no brush, so the squares stay visible.
        const QColor cs[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        for (int i = 0; i < 4; ++i)
            p.fillRect(1 + (i % 2) * 7, 1 + (i / 2) * 7, 7, 7, cs[i]);
        p.setBrush(Qt::NoBrush);
        p.drawRect(1, 1, 13, 13);
    } else if (key == QLatin1String("dozoom")) {
        p.setBrush(QColor(192, 255, 255));
        p.drawEllipse(1, 1, 9, 9);
        // The magnifier's handle uses a 3-pixel pen, drawn after the lens.
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(9, 9, 14, 14);
    } else if (key == QLatin1String("do_undo")) {
        p.setPen(QPen(Qt::black, 2));
        // Arc angles are in sixteenths of a degree. It starts at the top (90°) and sweeps 240°
        // clockwise. The arrow head below is drawn with no pen, so it has no outline.
        p.drawArc(3, 3, 10, 9, 90 * 16, -240 * 16);
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygon({QPoint(1, 4), QPoint(7, 1), QPoint(7, 7)}));
    } else if (key == QLatin1String("nleft")) {
        arrow(p, -1, 0);
    } else if (key == QLatin1String("nright")) {
        arrow(p, 1, 0);
    } else if (key == QLatin1String("nup")) {
        arrow(p, 0, -1);
    } else if (key == QLatin1String("ndown")) {
        arrow(p, 0, 1);
    } else if (key == QLatin1String("getcolr")) {
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(3, 13, 10, 6);
        p.setBrush(Qt::black);
        p.drawEllipse(9, 2, 5, 5);
    } else if (key == QLatin1String("doline")) {
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(2, 13, 13, 2);
    } else if (key == QLatin1String("docircle")) {
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(2, 2, 12, 12);
    } else if (key == QLatin1String("docut")) {
        // A dashed square marks the copy selection.
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawRect(1, 1, 13, 13);
    } else if (key == QLatin1String("dopaste")) {
        p.setBrush(QColor(192, 128, 64));
        p.drawRect(2, 3, 11, 12);
        p.setBrush(Qt::white);
        p.drawRect(5, 1, 5, 4);
    } else if (key == QLatin1String("dofill")) {
        p.setBrush(QColor(192, 192, 192));
        p.drawPolygon(QPolygon({QPoint(2, 7), QPoint(8, 1), QPoint(14, 7), QPoint(8, 13)}));
        p.setBrush(QColor(0, 0, 255));
        // The drop is drawn without a pen, so it has no outline.
        p.setPen(Qt::NoPen);
        p.drawEllipse(11, 10, 4, 5);
    }
    // The painter is ended before the pixmap is turned into an icon, so all drawing is finished on
    // the pixmap first.
    p.end();
    return QIcon(pm);
}

}  // namespace fern::editor
