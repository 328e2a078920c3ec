// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tessel Editor: the window `editform` in which one 32 x 32 image is drawn. Its code is
// split by concern: editform.cpp builds the controls and menus, editform_startup.cpp holds
// the load step and the way back to the main window, editform_layout.cpp places the
// controls, editform_canvas.cpp wires the mouse, the tools, colours and zoom,
// editform_files.cpp holds New, Open, the saves, Undo and closing, and
// editform_wholeimage.cpp wires the whole-image operations (arrow buttons, Special menu, mask).

#include "canvassession.h"
#include "editstate.h"
#include "imagemodel.h"

#include <QMainWindow>
#include <QMap>
#include <QMargins>
#include <array>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QToolBar;

namespace fern::editor {

class PictureArea;

class EditForm : public QMainWindow {
    Q_OBJECT
public:
    explicit EditForm(QWidget* parent = nullptr);
    ~EditForm() override;

    // Load step: runs once, before the window is first shown.
    void Form_Load();
    // Places the controls (the resize step in the normal state).
    void Form_Resize();

    // Menu entries and tool bar buttons by name.
    QAction* action(const QString& name) const { return actions_.value(name); }

    // Operations the parts of the editor share.
    void setHelp(const QString& topic);
    void setModified(const QString& caption);
    QString modifiedState() const;
    void refreshAreas();
    void refreshMagnifier(QPointF units);

    // Reactions, named as the design names them.
    void Toolbar_ButtonClick(const QString& key);
    void editbar_ButtonClick(const QString& key);
    void zoomStep(const QString& helpTopic);
    void colourDialog();
    void colscroll_Change();
    void colscrolr_Change();
    void Command1_Click();
    void mnuFernscope_Click();
    void selectToolFromMenu(const QString& key);
    // Whole-image operations (editform_wholeimage.cpp).
    void NToolbar_ButtonClick(const QString& key);
    void mnuSpecial_Click(int index);
    void maskbtn_Click();

    // Files, undo and closing (editform_files.cpp).
    enum class SaveOutcome { Saved, NotWritten, IconFailed };
    bool isModified() const;
    void fileNew();
    void fileOpen();
    void fileSave();
    bool fileSaveAs();
    // Writes the image to `curfile`; `confirmedName` is the name the user chose or confirmed.
    SaveOutcome savepic(const QString& confirmedName);
    void undo();

    ImageModel model;
    EditState state;
    CanvasSession session;

    // Controls, named as the design names them.
    PictureArea* editpic = nullptr;
    PictureArea* thumb1 = nullptr;
    PictureArea* undopic = nullptr;
    PictureArea* clipbuffer = nullptr;
    PictureArea* Magnifypic = nullptr;
    QLabel* Text1 = nullptr;  // "Copy"
    QLabel* Text2 = nullptr;  // "Actual"
    QLabel* Text3 = nullptr;  // "Undo"
    QScrollBar* XSize = nullptr;
    QScrollBar* YSize = nullptr;
    QToolBar* editbar = nullptr;
    QToolBar* NToolbar = nullptr;
    QToolBar* Toolbar = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* maskbtn = nullptr;
    QFrame* Shape1 = nullptr;
    QScrollBar* colscroll = nullptr;
    QScrollBar* colscrolr = nullptr;
    QFrame* curlcol = nullptr;
    QFrame* currcol = nullptr;
    QLabel* infoline = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Text5 = nullptr;
    QPlainTextEdit* Text4 = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuSpeciala = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void buildToolbars();
    void wireCanvas();
    void wireSpecial();
    void wireFiles();
    std::optional<QString> askFileName(bool save, const QString& filter);
    bool saveToChosenName(const QString& filter);
    void refreshMainFileList();
    void syncToolButtons();
    void showSwatch(QFrame* swatch, QRgb colour);
    void popupEditMenu(QPoint globalPos);
    void takeMainWindowPicture();
    void applyDesignSize();
    double twips(int px) const;
    int pixels(double twips) const;

    QMap<QString, QAction*> actions_;
    Surface magnifier_;
    QColor lastDialogColour_ = Qt::black;
    bool loaded_ = false;
    QSize designSize_;   // the outer window's size the load step gives it, in pixels
    QMargins sizedWith_; // the frame the window was last sized for
    QString lastChosen_;     // the name last chosen in any of the file dialogs
    QString closingFilter_;  // the filter last set, which the save on closing shows
};

}  // namespace fern::editor
