// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's load step, the way back to the main window, and closing.

#include "editform.h"

#include "editorlayout.h"
#include "editorrules.h"
#include "palette16.h"
#include "picturearea.h"
#include "screenmetrics.h"
#include "settingsstore.h"
#include "settingvalues.h"
#include "windowframe.h"

#include <algorithm>
#include <cmath>
#include "windownames.h"
#include "windowregistry.h"

#include <QAction>
#include <QLabel>
#include <QScrollBar>
#include <QToolBar>

namespace fern::editor {

void EditForm::Form_Load()
{
    // 1. The mask colour; the four picture areas start blank in it.
    const QRgb mask = palette16(settingInt(QStringLiteral("maskcol"), 13, 0, 15)).rgb() & 0xFFFFFF;
    model.reset(mask);
    showSwatch(Shape1, mask);

    // 2. Left colour 1, right colour 15; the pen follows the left colour.
    colscroll->setValue(1);
    colscrolr->setValue(15);
    colscroll_Change();
    colscrolr_Change();

    // 4. State.
    state = EditState{};
    state.magsize = 16;
    Label5->setText(zoomLabel(state.magsize));

    // 5. The placement rule of the final shapes.
    state.ntdraw = readsetting(QStringLiteral("usentdraw"), QStringLiteral("0"));
    model.setPlacementOffset(state.offsetV());

    // 6. The main window's icon box, when it shows one, becomes the image.
    takeMainWindowPicture();

    // 7. Place and size; the border is fixed.
    const double p = screenMetrics().twipsPerPixel();
    editbar->adjustSize();
    const QSizeF size = editorWindowSize(QSizeF(twips(editpic->width()), twips(editpic->height())),
                                         QSizeF(twips(Magnifypic->width()), twips(Magnifypic->height())),
                                         twips(editbar->height()));
    designSize_ = QSize(pixels(size.width()), pixels(size.height()));
    move(int(std::lround(2595 / p)), int(std::lround(1875 / p)));
    applyDesignSize();

    // 8. The main window steps aside while the editor is up.
    if (QWidget* main = WindowRegistry::instance().existing(windowname::mainWindow)) {
        if (main->isVisible())
            main->showMinimized();
        else
            main->setWindowState(main->windowState() | Qt::WindowMinimized);
    }

    // 9. The line/box tool, as by its button.
    action(QStringLiteral("doline"))->setChecked(true);
    Toolbar_ButtonClick(QStringLiteral("doline"));
    loaded_ = true;
    refreshAreas();
}

void EditForm::applyDesignSize()
{
    // The design's size is the outer window's, title bar and borders included; the client
    // area is what the frame leaves of it. The frame is known once the window manager has
    // framed the window, and until then (or with no window manager) it counts as none.
    const QMargins frame = windowFrameMargins(this);
    sizedWith_ = frame;
    setFixedSize(std::max(1, designSize_.width() - frame.left() - frame.right()),
                 std::max(1, designSize_.height() - frame.top() - frame.bottom()));
    Form_Resize();
}

void EditForm::takeMainWindowPicture()
{
    QWidget* main = WindowRegistry::instance().existing(windowname::mainWindow);
    auto* box = main ? main->findChild<QFrame*>(QStringLiteral("dllpicbox")) : nullptr;
    if (!box || !box->isVisible()) {
        model.redrawpic();
        return;
    }
    // The box's whole picture, its drawing area inside the frame, as it paints it: rendered
    // at one device pixel per pixel, so that the screen's scale factor does not enlarge it.
    const QRect inner = box->contentsRect();
    QImage picture(inner.size(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(1.0);
    picture.fill(Qt::black);
    box->render(&picture, QPoint(), QRegion(inner), QWidget::DrawChildren);
    model.setImageFromPicture(picture);
}

void EditForm::mnuFernscope_Click()
{
    // The main window comes back in its normal state, loaded again if it had been closed;
    // the editor stays open.
    QWidget* main = WindowRegistry::instance().window(windowname::mainWindow);
    if (!main)
        return;
    main->showNormal();
    main->raise();
    main->activateWindow();
}

}  // namespace fern::editor
