// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas and what drives it: mouse events into the canvas session, the tool buttons,
// colours, zoom and the magnifier, the help boxes and the modified state.

#include "editform.h"

#include "dialogseam.h"
#include "edithelp.h"
#include "editorrules.h"
#include "palette16.h"
#include "picturearea.h"
#include "rasterops.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace fern::editor {

// Routes the canvas's mouse signals into session; each handler then brings the labels, overlay,
// swatches and tool buttons up to date and repaints the picture boxes.
void EditForm::wireCanvas()
{
    connect(editpic, &PictureArea::mousePressed, this,
            [this](QPointF units, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
                // The modified caption is set only when press reports that the canvas changed; the
                // repaint happens either way.
                if (session.press(units, button, mods))
                    setModified(QStringLiteral("Modified"));
                refreshAreas();
            });
    connect(editpic, &PictureArea::mouseMoved, this, [this](QPointF units) {
        session.move(units);
        Label1->setText(session.label1);
        Label2->setText(session.label2);
        // The session's preview image is laid over the canvas at the position it gives, without
        // being drawn into the canvas.
        editpic->setOverlay(session.preview(), session.previewAt());
        refreshMagnifier(units);
        refreshAreas();
    });
    connect(editpic, &PictureArea::mouseReleased, this, [this](QPointF units, Qt::MouseButton button) {
        session.release(units, button);
        // An empty image clears the overlay once the drag ends.
        editpic->setOverlay(QImage(), QPoint());
        // A release may have changed both colours, for instance through the colour pick tool, so
        // both swatches and the tool buttons are refreshed.
        showSwatch(curlcol, session.leftColour());
        showSwatch(currcol, session.rightColour());
        syncToolButtons();
        refreshAreas();
    });
    connect(Magnifypic, &PictureArea::clicked, this, [this] { zoomStep(QStringLiteral("Change Zoom")); });
    connect(clipbuffer, &PictureArea::clicked, this, [this] { selectToolFromMenu(QStringLiteral("docut")); });
    connect(colscroll, &QScrollBar::valueChanged, this, &EditForm::colscroll_Change);
    connect(colscrolr, &QScrollBar::valueChanged, this, &EditForm::colscrolr_Change);
    connect(Command1, &QPushButton::clicked, this, &EditForm::Command1_Click);
    // Undoes what popupEditMenu set, so the menu bar's Edit menu opens again without Save and
    // without a default entry.
    connect(mnuEdit, &QMenu::aboutToHide, this, [this] {
        action(QStringLiteral("mnuEditSave"))->setVisible(false);
        mnuEdit->setDefaultAction(nullptr);
    });
}

void EditForm::refreshAreas()
{
    for (PictureArea* a : {editpic, thumb1, undopic, clipbuffer, Magnifypic})
        a->update();
}

void EditForm::refreshMagnifier(QPointF units)
{
    // Refills the magnifier from the canvas around the mouse position at the current magsize.
    magnify(magnifier_, model.canvas, units, state.magsize);
    Magnifypic->update();
}

void EditForm::setHelp(const QString& topic)
{
    Text5->setText(topic);
    Text4->setPlainText(helpText(topic));
}

void EditForm::setModified(const QString& caption) { infoline->setText(caption); }

QString EditForm::modifiedState() const { return infoline->text(); }

void EditForm::showSwatch(QFrame* swatch, QRgb colour)
{
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(colour));
    swatch->setPalette(pal);
}

void EditForm::syncToolButtons()
{
    // Tool numbers 2 to 6 map to keys()[1] to keys()[5]; b = 2 reads keys()[1], so the first key's
    // button is never checked here.
    for (int b = 2; b <= 6; ++b)
        action(ToolSelection::keys()[size_t(b - 1)])->setChecked(session.tools.isDown(b));
}

void EditForm::Toolbar_ButtonClick(const QString& key)
{
    QAction* a = action(key);
    // The tool selection gets the button's new checked state and returns a help topic; an empty
    // topic leaves the help boxes as they were.
    const QString topic = session.tools.clicked(key, a && a->isChecked(), state);
    syncToolButtons();
    if (!topic.isEmpty())
        setHelp(topic);
}

void EditForm::selectToolFromMenu(const QString& key)
{
    // Checking the button first makes the menu choice look to Toolbar_ButtonClick like a click
    // that pressed the button down.
    action(key)->setChecked(true);
    Toolbar_ButtonClick(key);
}

void EditForm::editbar_ButtonClick(const QString& key)
{
    if (key == QLatin1String("docolour")) {
        colourDialog();
    } else if (key == QLatin1String("dozoom")) {
        zoomStep(QStringLiteral("Magnify Zoom"));
        // Zooming from the tool bar also clears the mark, which the menu and magnifier zoom paths
        // do not.
        state.resetmark();
    } else if (key == QLatin1String("newfile")) {
        fileNew();
    } else if (key == QLatin1String("openfile")) {
        fileOpen();
    } else if (key == QLatin1String("savefile")) {
        fileSave();
    } else if (key == QLatin1String("do_undo")) {
        undo();
    }
}

void EditForm::zoomStep(const QString& helpTopic)
{
    // nextMagsize gives the next zoom step, and the label shows it.
    state.magsize = nextMagsize(state.magsize);
    Label5->setText(zoomLabel(state.magsize));
    setHelp(helpTopic);
}

void EditForm::colourDialog()
{
    // Cancel (error 32755) ends the command silently.
    const std::optional<QColor> chosen = dialogs().colorDialog(lastDialogColour_);
    // A null result means the dialog was cancelled, and then nothing changes.
    if (!chosen)
        return;
    lastDialogColour_ = *chosen;
    // The scroll bar and "LC=" keep their old value; only the colours change.
    session.setLeftColour(chosen->rgb() & 0xFFFFFF);
    showSwatch(curlcol, session.leftColour());
    setHelp(QStringLiteral("Colour Palette"));
    state.resetmark();
}

void EditForm::colscroll_Change()
{
    // The scroll bar's value picks one of the 16 palette colours, and LC= shows that index.
    session.setLeftColour(palette16(colscroll->value()).rgb() & 0xFFFFFF);
    showSwatch(curlcol, session.leftColour());
    Label3->setText(QStringLiteral("LC=%1").arg(colscroll->value()));
}

void EditForm::colscrolr_Change()
{
    session.setRightColour(palette16(colscrolr->value()).rgb() & 0xFFFFFF);
    showSwatch(currcol, session.rightColour());
    Label4->setText(QStringLiteral("RC=%1").arg(colscrolr->value()));
}

void EditForm::Command1_Click()
{
    // Only the caption toggles here; the whole-image operations read it to choose nudging (N) or
    // flipping (F).
    Command1->setText(Command1->text() == QLatin1String("N") ? QStringLiteral("F") : QStringLiteral("N"));
    setHelp(QStringLiteral("Flip/Nudge button"));
}

void EditForm::popupEditMenu(QPoint globalPos)
{
    // The popup shows Save and makes Line its default entry; the aboutToHide handler in wireCanvas
    // undoes both.
    action(QStringLiteral("mnuEditSave"))->setVisible(true);
    mnuEdit->setDefaultAction(action(QStringLiteral("mnuEditLine")));
    mnuEdit->popup(globalPos);
}

bool EditForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == centralWidget()) {
        // Presses on the labels reach the client area too; only the background itself counts.
        const auto* me = dynamic_cast<QMouseEvent*>(event);
        // childAt returns null only when no child widget lies under the press, which marks it as
        // being on the background.
        const bool onBackground = me && !centralWidget()->childAt(me->position().toPoint());
        if (event->type() == QEvent::MouseButtonDblClick && onBackground) {
            selectToolFromMenu(QStringLiteral("doline"));
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && onBackground && me->button() == Qt::RightButton) {
            popupEditMenu(me->globalPosition().toPoint());
            return true;
        }
    } else if ((watched == Text5 || watched == Text4) && event->type() == QEvent::ShortcutOverride) {
        // A read-only text box would keep Ctrl+A, Ctrl+C and the like for its own selection;
        // the window's menus come first.
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        // Only an enabled, visible action with exactly this shortcut stops the event; every other
        // key goes on to the text box.
        for (QAction* a : std::as_const(actions_))
            if (a->isEnabled() && a->isVisible() && a->shortcut() == pressed)
                return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace fern::editor
