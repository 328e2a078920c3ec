// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: drives, folders and files side by side, the preview area right of the
// file list, toolbar, status bar and the Options and Tools menus. Its code is split by
// concern:
//   form1.cpp            builds the controls
//   form1_startup.cpp    the load and unload steps, the pattern and Tools rules
//   form1_layout.cpp     the resize step
//   form1_browse.cpp     the browsing reactions and the status bar
//   form1_preview.cpp    the preview dispatch, the picture preview and the actual-size view
//   form1_text.cpp       the text and RTF preview and the text viewer
//   form1_icons.cpp      icon browsing and the sizes strip
//   form1_extract.cpp    extracting icons and Make Icon
//   form1_show.cpp       the slide show
//   form1_anim.cpp       animated cursors
//   form1_moving.cpp     animated pictures (GIF, WebP of more than one frame)
//   form1_avi.cpp        AVI clips
//   form1_programs.cpp   external programs, the Tools menu and the double-click
//   form1_dialogs.cpp    opening the dialogs, and what they may do to this window
//   form1_tessel.cpp     opening Tessel Editor
// The dialogs reach it through MainWindowControls only.

#include "layoutrules.h"
#include "mainwindowcontrols.h"

#include <QMainWindow>
#include <QMap>
#include <array>
#include <memory>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class QTimer;

namespace fern {

class DirListBox;
class DriveListBox;
class FileListBox;
class StatusPanels;
class ImageBox;
class IconEntryStrip;
class SurfaceBox;
class ImageList;
class RichTextBox;
class GraphicViewer;
class TextViewer;
class ToolWindow;
class AnimatedPicture;
class Picture;
class AppError;
struct ProgramCall;

class Form1 : public QMainWindow, public MainWindowControls {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // Load step: the start-up sequence. The caller shows the window afterwards in the state
    // it leaves in `startState()`.
    void Form_Load();
    WindowState startState() const { return startState_; }

    // Resize step: lays out every control for the current state.
    void Form_Resize();
    // Resize step, tool window part: under the main window's frame, or the screen's lower
    // half when maximised; left alone while the tool window is minimised or maximised.
    void placeToolWindow();

    void buildpattern(bool allFiles, const std::array<bool, 12>& extensions, const QString& extra) override;
    void buildtools(const std::array<QString, 11>& values) override;
    void buildtoolsFromSettings();

    // What the dialogs may do (MainWindowControls, form1_dialogs.cpp).
    QString listFolder() const override;
    FileListBox::View listView() const override;
    QString listFileName() const override;
    void refreshFileList() override;
    void restoreFileList(const FileListBox::View& view, const QString& current) override;
    void focusFileList() override;
    void hideToolsMenu() override;
    QFrame* maskSwatch() override { return Shape1; }
    QWidget* mainWidget() override { return this; }

    // The preview dispatch and the previewers.
    void File1_Click();
    void previewpic();
    void load_txtfile();
    void mnuFilepreview_Click();
    bool previewOn() const;
    // The windows of the actual-size view, created on first use.
    ToolWindow* toolWindow();
    GraphicViewer* graphicViewer();
    TextViewer* textViewer();
    void showselection(const QString& zeroText);
    PreviewArea previewArea() const;

    // Browsing reactions.
    void Drive1_Change();
    void Dir1_Change();
    void File1_PathChange();
    void File1_PatternChange();
    void File1_GotFocus();
    void File1_RightButtonUp(const QPoint& globalPos);
    void mnuFileRefresh_Click();
    void mnuFileexit_Click();
    // Makes file current in the file list and previews it, when the list shows it.
    void showEntry(const QString& file);
    // A file or folder given from outside (dropped on the window): the lists go to the
    // folder, or to the file's folder with the file previewed, as the command line does.
    void openPath(const QString& path);
    // Opens the built-in icon editor (its window is created and loaded when it is not open).
    void showTesselEditor();
    void Command1_Click(int index);

    // Icon browsing and extraction.
    void showicons();
    void dllpicbox_Click();
    void extractbtn_Click();
    // An entry of the icon on view chosen in the strip: drawn in the icon box at its own size.
    void entrystrip_Choose(int entry);
    void MakeIcon_Click();

    // Slide show and animations (form1_show.cpp, form1_anim.cpp, form1_avi.cpp).
    void Auto_Click();
    void mnuFileauto_Click();
    void mnuOptionsSShow_Click();
    void showavi();
    void avi1_Click();
    void Avi1_DblClick();
    void gobtn_Click();
    // The timer that brings an animated picture's next frame (form1_moving.cpp); null until
    // the first one is shown.
    QTimer* frameTimer() const { return frameTimer_; }

    // External programs and the double-click (form1_programs.cpp).
    void editicon();
    void editother();
    void mnuToolsTool_Click(int index);
    void Toolbar1_ButtonClick(const QString& key);
    void File1_DblClick();
    void mnuFileedit_Click();
    // The dialogs (form1_dialogs.cpp).
    void mnuOptionsSettings_Click();
    void mnuToolsFReq_Click(int index);
    void about_Click();
    // The file-type choices as the Settings dialog's boxes 1 to 12 hold them (loading the
    // dialog hidden); fallback when no Settings dialog is registered.
    std::array<bool, 12> settingsDialogExtensions(const std::array<bool, 12>& fallback);

    // Window variables other windows share. picfname is the current file's bare name as the
    // file system spells it (shown in panels and captions); its ending is compared in lower case.
    QString picname, picfname, olddrive;

    // Controls, named as the design names them.
    DriveListBox* Drive1 = nullptr;
    DirListBox* Dir1 = nullptr;
    FileListBox* file1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QToolBar* Toolbar1 = nullptr;
    StatusPanels* StatusBar1 = nullptr;
    QFrame* Frame1 = nullptr;
    QPushButton* autoBtn = nullptr;  // "auto"
    QPushButton* MakeIcon = nullptr;
    QPushButton* gobtn = nullptr;
    std::array<QPushButton*, 2> Command1{};
    QPushButton* extractbtn = nullptr;
    SurfaceBox* dllpicbox = nullptr;
    RichTextBox* text3 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Shape1 = nullptr;
    ImageBox* openpic = nullptr;
    QWidget* Avi1 = nullptr;
    IconEntryStrip* entrystrip = nullptr;  // the sizes of the icon on view, beside the icon box

    QMenu* mnuFile = nullptr;
    QMenu* mnuTools = nullptr;
    QMap<QString, QAction*> actions;  // menu entries and toolbar buttons by name
    QAction* action(const QString& name) const { return actions.value(name); }
    std::array<QAction*, 11> mnuToolsTool{};
    std::unique_ptr<ImageList> ImageList2;

    // Sizes in twips of the client area and of the whole window.
    double clientWidthTwips() const;
    double clientHeightTwips() const;
    WindowState currentState() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void buildToolbar();
    void connectDialogEntries();
    void placeDesign(QWidget* w, double left, double top, double width, double height);
    void place(QWidget* w, const TwipRect& r);
    void layoutNormal();
    void layoutMaximized();
    void applyColumns(bool maximized);
    void placeMaskPair();
    void showFolderError(const AppError& e);
    void showScaledPicture();
    void updateGraphicViewer(const Picture& picture);
    void showIconGrid(GraphicViewer* viewer);
    void drawIconInBox(int index);
    void showIconEntries(int index);
    std::optional<QString> askTargetFile(bool bitmap);
    QColor maskColour(int defaultIndex) const;
    // Sets the image list's mask colour by `usemask`; returns the background to draw over.
    QRgb chooseMask(int defaultIndex);
    void setShape1Colour(const QColor& c);
    void setCaption(QLineEdit* box, const QString& text, bool asToolTip);
    QSize decoration() const;
    double twips(int px) const;
    int pixels(double twips) const;
    bool unloadOthers(const QStringList& names);
    void wireShowAndPrograms();
    void restoreAuto();
    void endShow();
    void showBadPicture();
    bool drawAniFrame(int frame, bool maskFirst);
    void startMovingPicture();
    void stopMovingPicture();
    void showMovingFrame();
    void playMoving();
    void movingFrameDue();
    void movingGobtn_Click();
    void startCommand(const std::optional<ProgramCall>& call, bool previewAfter);
    void openIconEditor(bool closeFirst);

    WindowState startState_ = WindowState::Normal;
    bool inResize_ = false;
    QSize laidOutWith_;  // the frame size the last layout knew
    bool closing_ = false;
    QMap<QString, QString> lastFolderOnDrive_;
    std::unique_ptr<AnimatedPicture> moving_;
    QTimer* frameTimer_ = nullptr;
    bool frameNumbersShown_ = false;
};

}  // namespace fern
