// The editor's load step, the way back to the main window, and closing.

#include "editform.h"

#include "editorlayout.h"
#include "editorrules.h"
#include "palette16.h"
#include "picturearea.h"
#include "screenmetrics.h"
#include "settingsstore.h"
#include "settingvalues.h"

#include <cmath>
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

    // 6. The main window's icon box, when it shows one, becomes the image.
    takeMainWindowPicture();

    // 7. Place and size; the border is fixed.
    const double p = screenMetrics().twipsPerPixel();
    editbar->adjustSize();
    const QSizeF size = editorWindowSize(QSizeF(twips(editpic->width()), twips(editpic->height())),
                                         QSizeF(twips(Magnifypic->width()), twips(Magnifypic->height())),
                                         twips(editbar->height()));
    move(int(std::lround(2595 / p)), int(std::lround(1875 / p)));
    setFixedSize(pixels(size.width()), pixels(size.height()));
    Form_Resize();

    // 8. The main window steps aside while the editor is up.
    if (QWidget* main = WindowRegistry::instance().existing(QStringLiteral("Form1"))) {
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

void EditForm::takeMainWindowPicture()
{
    QWidget* main = WindowRegistry::instance().existing(QStringLiteral("Form1"));
    auto* box = main ? main->findChild<QFrame*>(QStringLiteral("dllpicbox")) : nullptr;
    if (!box || !box->isVisible()) {
        model.redrawpic();
        return;
    }
    // The box's whole picture: its drawing area inside the frame, as it paints it.
    const QImage picture = box->grab(box->contentsRect()).toImage();
    model.setImageFromPicture(picture);
}

void EditForm::mnuFernscope_Click()
{
    // The main window comes back in its normal state, loaded again if it had been closed;
    // the editor stays open.
    QWidget* main = WindowRegistry::instance().window(QStringLiteral("Form1"));
    if (!main)
        return;
    main->showNormal();
    main->raise();
    main->activateWindow();
}

}  // namespace fern::editor
