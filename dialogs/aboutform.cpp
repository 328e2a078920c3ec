// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutform.h"

#include "aboutlayout.h"
#include "apperror.h"
#include "dialoggeometry.h"
#include "dialogseam.h"
#include "richtextbox.h"
#include "screenmetrics.h"
#include "windowframe.h"
#include "windownames.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <optional>

namespace fern {

namespace {
// The picture that ships with the program: drawn here rather than kept as a file, so that
// it cannot go missing. A fern frond over a sky gradient.
QPixmap aboutPicture()
{
    QImage image(96, 216, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor(24, 64, 112));
    sky.setColorAt(1, QColor(160, 208, 232));
    p.fillRect(image.rect(), sky);
    p.setPen(QPen(QColor(24, 96, 32), 3));
    QPainterPath stem;
    stem.moveTo(48, 206);
    stem.quadTo(40, 110, 58, 16);
    p.drawPath(stem);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(48, 144, 56));
    for (int i = 0; i < 14; ++i) {
        const double t = i / 14.0;
        const QPointF at = stem.pointAtPercent(0.08 + t * 0.86);
        const double len = 38 * (1 - t) + 6;
        for (int side : {-1, 1}) {
            QPainterPath leaf;
            leaf.moveTo(at);
            leaf.quadTo(at + QPointF(side * len * 0.6, -len * 0.5), at + QPointF(side * len, -len * 0.15));
            leaf.quadTo(at + QPointF(side * len * 0.5, len * 0.1), at);
            p.drawPath(leaf);
        }
    }
    p.end();
    return QPixmap::fromImage(image);
}
}  // namespace

AboutForm::AboutForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(windowname::about);
    setWindowTitle(QStringLiteral("About Fernscope"));
    makeFixedDialog(this, false);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(aboutPicture());
    Image1->setScaledContents(true);

    RichTextBox1 = new RichTextBox(this);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(9.75);
    Label1->setFont(arial);
    // One short line: two lines of this face are taller than the design's 510 twips, and a
    // longer line is wider than its 2580.
    Label1->setText(QStringLiteral("See the read-me above."));

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command1->setAutoDefault(true);
    connect(Command1, &QPushButton::clicked, this, &AboutForm::Command1_Click);
}

QString AboutForm::readmePath()
{
    // Beside the program as built; an installed program keeps it with its data, since
    // bin/ holds programs only.
    const QString dir = QCoreApplication::applicationDirPath();
    const QString beside = dir + QStringLiteral("/readme.rtf");
    const QString installed = dir + QStringLiteral("/../share/fernscope/readme.rtf");
    return !QFileInfo::exists(beside) && QFileInfo::exists(installed) ? QDir::cleanPath(installed) : beside;
}

void AboutForm::Form_Load()
{
    std::optional<AppError> last;

    // 1. The main window cannot be used while the box is up.
    setMainWindowEnabled(false);

    // 2, 3, 5 to 8. Half the screen, centred; the parts laid out in the inner area. Before
    // the box is shown no frame is known; once the window manager has framed it, the layout
    // runs again with the real frame (moveEvent), as the main window's does.
    layOut();

    // 4. The read-me, or where to put it.
    const QString folder = QCoreApplication::applicationDirPath();
    const QFileInfo readme(readmePath());
    if (!readme.exists() || readme.isDir()) {
        msgbox(QStringLiteral("Unable to load Help/About file.\rPlease copy Readme.rtf to ") + folder, MsgButtons::Ok,
               MsgIcon::None, QStringLiteral("File Not Found"));
    } else {
        try {
            RichTextBox1->loadFile(readme.filePath());
        } catch (const AppError& e) {
            last = e;
        }
    }

    // 9. The last error, once.
    if (last && last->number() >= 1)
        errorBox(QStringLiteral("File Error"), *last);
}

void AboutForm::layOut()
{
    const ScreenMetrics screen = screenMetrics();
    const double tpp = screen.twipsPerPixel();
    const QMargins frame = windowFrameMargins(this);
    laidOutWith_ = frame;
    const QSize deco(frame.left() + frame.right(), frame.top() + frame.bottom());
    const AboutLayout l = aboutLayout(screen, deco.width() * tpp, deco.height() * tpp);
    auto place = [](QWidget* w, const TwipRect& r) {
        w->setGeometry(twipsToPixels(r.left), twipsToPixels(r.top), twipsToPixels(r.width), twipsToPixels(r.height));
    };
    place(Image1, l.image);
    place(RichTextBox1, l.text);
    place(Label1, l.label);
    place(Command1, l.ok);
    setFixedSize(twipsToPixels(l.window.width) - deco.width(), twipsToPixels(l.shrunkOuterHeight) - deco.height());
    // A window's position is its frame's top left corner: where the rule centres it.
    move(twipsToPixels(l.window.left), twipsToPixels(l.window.top));
}

void AboutForm::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    if (isVisible() && windowFrameMargins(this) != laidOutWith_)
        layOut();
}

void AboutForm::Command1_Click() { unloadWindow(this); }

void AboutForm::closeEvent(QCloseEvent* event)
{
    // Unload: the main window is usable again, however the box goes.
    setMainWindowEnabled(true);
    event->accept();
}

void AboutForm::reject()
{
    // Escape acts as the box's only button.
    Command1_Click();
}

}  // namespace fern
