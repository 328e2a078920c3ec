// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelistbox.h"
#include "fixtures.h"
#include "userfolders.h"
#include "userhome.h"
#include "form1.h"
#include "iconhandles.h"
#include "imagebox.h"
#include "icoreader.h"
#include "picture.h"
#include "mainwindowsession.h"
#include "nativenames.h"
#include "scripteddialogs.h"
#include "settingsstore.h"
#include "startup.h"
#include "statuspanels.h"
#include "surfacebox.h"
#include "testenv.h"
#include "viewers.h"
#include "windowregistry.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QtTest>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fern;
using namespace fern::test;

namespace {
// Icons of distinct colours, so that the one on view can be told from the box's pixels;
// each has its right quarter masked.
IcoImage colouredIcon(QRgb c)
{
    QImage img = solidImage(32, 32, c);
    QImage mask(32, 32, QImage::Format_Grayscale8);
    mask.fill(0);
    // Columns 24 to 31, eight of the 32, form the right quarter: their mask value is 255 and their
    // colour black, while the other 24 columns keep mask 0 and the solid colour.
    for (int y = 0; y < 32; ++y)
        for (int x = 24; x < 32; ++x) {
            mask.setPixel(x, y, 255);
            img.setPixel(x, y, qRgb(0, 0, 0));
        }
    return icoImage(img, 24, &mask);
}
// The written icon file, read back with our own reader.
std::optional<IconImage> readIcoBack(const QString& path)
{
    // If the file cannot be opened the result is empty, so callers check it with QVERIFY before
    // reading the colour or mask.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    // The view points into bytes, which lives until readIcoFile returns.
    return readIcoFile(ByteView(bytes.constData(), size_t(bytes.size())));
}

// Icons and frames take their colour as kColours[i % 5]. For example, icon 7 gets index 2, blue,
// so a pixel read from the box tells which icon is drawn.
const QRgb kColours[5] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF};

IconGroups groupsOf(int n)
{
    IconGroups g;
    // Each group holds a single icon, so n groups give a file whose total count is n.
    for (int i = 0; i < n; ++i)
        g.push_back({colouredIcon(kColours[i % 5])});
    return g;
}
}  // namespace

class TestIconBrowse : public QObject, protected MainWindowSession {
    Q_OBJECT

    QRgb boxPixel(int x = 5, int y = 5) const { return *form->dllpicbox->surface().pixel(x, y); }

private slots:
    // QtTest calls init before each test function and cleanup after it, so every case starts from
    // a fresh session.
    void init() { beginSession(); }
    void cleanup()
    {
        endSession();
        // Checked after the session ends, so a handle leaked by any step of the case fails that
        // case here.
        QCOMPARE(liveIconHandles(), 0);  // every operation gave its handles back
    }

    void oneIconFile()
    {
        env->touch("one.ico", makeIco({colouredIcon(0xFF0000)}));
        start();
        click("one.ico");
        // The status panels take new meanings for icon files: pwidth holds the current icon number
        // and pheight the total, as the tool tips below state.
        QCOMPARE(panel("ptype"), QStringLiteral("Icons"));
        QCOMPARE(panel("pwidth"), QStringLiteral("1"));
        QCOMPARE(panel("pheight"), QStringLiteral("1"));
        QCOMPARE(form->findChild<QLabel*>("pwidth")->toolTip(), QStringLiteral("Current Icon Number"));
        QCOMPARE(form->findChild<QLabel*>("pheight")->toolTip(), QStringLiteral("Total Number of Icons"));
        QVERIFY(form->dllpicbox->isVisible());
        QVERIFY(!form->openpic->isVisible());
        // With one icon there is nothing to step to, so both "<" and ">" are disabled.
        QVERIFY(!button("Command1(0)")->isEnabled());
        QVERIFY(!button("Command1(1)")->isEnabled());
        QVERIFY(!form->autoBtn->isVisible());
        // The default point (5, 5) lies in the unmasked left part, so it shows the icon's red.
        QCOMPARE(boxPixel(), 0xFF0000u);
        // The masked quarter shows the mask colour (the swatch's, black with no settings).
        const int w = form->dllpicbox->innerSize().width();
        // w - 2 is just inside the inner area's right edge, which falls in the icon's masked
        // quarter.
        QCOMPARE(boxPixel(w - 2, 5), 0x000000u);
        PreviewArea a = form->previewArea();
        // The box width is a.s / 15, rounded; for example, a.s = 2250 gives 150 pixels.
        QCOMPARE(form->dllpicbox->width(), qRound(a.s / 15));
    }

    void stepsThroughFiveIconsWithoutWrapping()
    {
        env->touch("five.dll", makePe(groupsOf(5), false));
        start();
        click("five.dll");
        QCOMPARE(panel("pheight"), QStringLiteral("5"));
        // Stepping does not wrap: "<" on icon 1 leaves the panel at 1 instead of going to 5.
        button("Command1(0)")->click();  // at the first icon "<" stays
        QCOMPARE(panel("pwidth"), QStringLiteral("1"));
        for (int i = 0; i < 3; ++i)
            button("Command1(1)")->click();
        // Three steps from icon 1 reach icon 4, which shows kColours[3].
        QCOMPARE(panel("pwidth"), QStringLiteral("4"));
        QCOMPARE(boxPixel(), kColours[3]);
        button("Command1(0)")->click();
        QCOMPARE(panel("pwidth"), QStringLiteral("3"));
        QCOMPARE(boxPixel(), kColours[2]);
        // Five steps from icon 3 stop at 5, the last, instead of wrapping past it.
        for (int i = 0; i < 5; ++i)
            button("Command1(1)")->click();
        QCOMPARE(panel("pwidth"), QStringLiteral("5"));
        // The arrow keys step too, and the file list's current entry stays.
        form->file1->setFocus();
        form->activateWindow();
        // With the file list focused, Left steps the icon back from 5 to 4 rather than moving the
        // list's selection, as the next check of fileName shows.
        QTest::keyClick(form->file1, Qt::Key_Left);
        QCOMPARE(panel("pwidth"), QStringLiteral("4"));
        QCOMPARE(form->file1->fileName(), QStringLiteral("five.dll"));
        // A click on the box starts the file again from icon 1.
        form->dllpicbox_Click();
        QCOMPARE(panel("pwidth"), QStringLiteral("1"));
    }

    void animatedCursorRowHasGo()
    {
        // The second argument is true here, as for the cursor containers, and both frames are the
        // same green icon.
        QByteArray frame = makeIco({colouredIcon(0x00FF00)}, true);
        env->touch("walk.ANI", makeAni({frame, frame}));
        start();
        click("walk.ANI");
        QPushButton* go = button("gobtn");
        QVERIFY(go->isVisible());
        QCOMPARE(go->text(), QStringLiteral("Go!"));
        // The row starts where autoBtn starts. "Go!" is followed directly by "<", then extractbtn,
        // and ">" ends at Go's x plus the file list's width, so the row spans the list's width.
        QCOMPARE(go->x(), form->autoBtn->x());
        QCOMPARE(button("Command1(0)")->x(), go->x() + go->width());
        QCOMPARE(button("extractbtn")->x(), button("Command1(0)")->x() + button("Command1(0)")->width());
        QCOMPARE(button("Command1(1)")->x() + button("Command1(1)")->width(), go->x() + form->file1->width());
        QCOMPARE(boxPixel(), 0x00FF00u);
    }

    void slideShowShowsTheBoxAlone()
    {
        env->touch("one.ico", makeIco({colouredIcon(0xFF0000)}));
        start();
        // The list is refreshed and its first entry selected by hand, so that File1_Click finds
        // one.ico as if it had been clicked.
        form->file1->refresh();
        form->file1->setListIndex(0);
        form->picname = env->path("one.ico");
        form->picfname = "one.ico";
        // The text "Play" puts the form in the slide-show state. In that state File1_Click shows
        // only the icon box and autoBtn, not the step or extract buttons.
        form->autoBtn->setText("Play");
        form->File1_Click();
        QVERIFY(form->dllpicbox->isVisible());
        QVERIFY(!button("Command1(0)")->isVisible());
        QVERIFY(!button("extractbtn")->isVisible());
        QVERIFY(form->autoBtn->isVisible());
        // The button text set above is put back once the checks are done.
        form->autoBtn->setText("Auto");
    }

    void damagedIconDataIsReported()
    {
        QByteArray pe = makePe(groupsOf(2), false);
        // Spoil the images' headers; the groups still count.
        for (int at = pe.indexOf(QByteArray("\x28\0\0\0", 4), 0x200); at >= 0;
             at = pe.indexOf(QByteArray("\x28\0\0\0", 4), at + 4))
            pe[at] = 0x77;
        env->touch("spoilt.dll", pe);
        start();
        click("spoilt.dll");
        // The group directory is intact, so the total still reads 2 although the first image
        // cannot be drawn.
        QCOMPARE(panel("pheight"), QStringLiteral("2"));
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].title, QStringLiteral("Icon File Error"));
        // Exactly one box is raised, with number 481, when the first damaged image is drawn.
        QCOMPARE(dialogs->boxes[0].text, QStringLiteral("An Error has occurred.\rNumber :481\rDescription: Invalid picture"));
    }

    void fileDeletedWhileBrowsed()
    {
        env->touch("brief.dll", makePe(groupsOf(3), false));
        start();
        click("brief.dll");
        // The file is removed after it has been opened and counted, so the next step must read a
        // file that is gone.
        QFile::remove(env->path("brief.dll"));
        button("Command1(1)")->click();
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].title, QStringLiteral("Icon File Error"));
        // Stepping reports number 53, File not found, in the "Icon File Error" box.
        QCOMPARE(dialogs->boxes[0].text, QStringLiteral("An Error has occurred.\rNumber :53\rDescription: File not found"));
        dialogs->fileAnswers.enqueue(env->path("x.ico"));
        button("extractbtn")->click();
        QCOMPARE(dialogs->boxes.size(), 2);
        QCOMPARE(dialogs->boxes[1].title, QStringLiteral("Icon Create Error"));
        // Extract from the missing file raises a second box, "Icon Create Error", and leaves no
        // target file behind.
        QVERIFY(!QFile::exists(env->path("x.ico")));
    }

    void iconGridsInTheViewer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("outer");
        // u is the viewer's 34-pixel grid cell; the expected outer sizes are multiples of it.
        const int u = 34;
        // Thirty icons fill rows 0 to 2 at 13 per row; the last, icon 29, sits at column 3 of row
        // 2.
        QTest::newRow("30 icons") << "many.dll" << 30 << QSize(14 * u, int(4.5 * u));
        QTest::newRow("12 icons") << "many.dll" << 12 << QSize(36 * u, 2 * u);
        QTest::newRow("1 icon") << "many.dll" << 1 << QSize(3 * u, 2 * u);
        // Placeholders in a name are the name's own characters, not the count's place.
        QTest::newRow("name with %2") << "%2.dll" << 2 << QSize(6 * u, 2 * u);
        // Neither %1 nor %3 is replaced, so the expected title is "Graphic Viewer [%1 %3.dll]
        // {Icons/Frames = 2}".
        QTest::newRow("name with %1") << "%1 %3.dll" << 2 << QSize(6 * u, 2 * u);
    }
    void iconGridsInTheViewer()
    {
        QFETCH(QString, name);
        QFETCH(int, count);
        QFETCH(QSize, outer);
        env->touch(name, makePe(groupsOf(count), false));
        start();
        // With preview checked, clicking an icon file opens the Graphic Viewer registered as
        // "picform".
        form->action("preview")->setChecked(true);
        click(name);
        // existing returns no window when none is open, hence the null check before use.
        auto* viewer = WindowRegistry::instance().existing<GraphicViewer>("picform");
        QVERIFY(viewer && viewer->isVisible());
        // For 30 icons the title reads "Graphic Viewer [many.dll] {Icons/Frames = 30}".
        const QString title = "Graphic Viewer [" + name + "] {Icons/Frames = " + QString::number(count) + '}';
        QCOMPARE(viewer->windowTitle(), title);
        QCOMPARE(viewer->size(), outer);
        // Icon i at column i % 13, row i / 13, 34 pixels apart.
        const Surface& s = viewer->surface();
        for (int i = 0; i < count; ++i)
            QCOMPARE(*s.pixel(34 * (i % 13) + 3, 34 * (i / 13) + 3), kColours[i % 5]);
        // Stepping with ">" keeps the viewer following.
        if (count > 1) {
            // After stepping to icon 2 the title is unchanged, so the viewer still shows the whole
            // file and its total count.
            button("Command1(1)")->click();
            QCOMPARE(viewer->windowTitle(), title);
        }
    }

    void animatedCursorFramesInTheViewer()
    {
        std::vector<QByteArray> frames;
        for (QRgb c : kColours)
            frames.push_back(makeIco({colouredIcon(c)}, true));
        // Six frames, the last a repeat of the first, so the count reads 6.
        env->touch("run.ani", makeAni({frames[0], frames[1], frames[2], frames[3], frames[4], frames[0]}));
        start();
        form->action("preview")->setChecked(true);
        click("run.ani");
        auto* viewer = WindowRegistry::instance().existing<GraphicViewer>("picform");
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Graphic Viewer [run.ani] {Icons/Frames = 6}"));
        // Column 2 of row 0 holds the third frame, kColours[2].
        QCOMPARE(*viewer->surface().pixel(34 * 2 + 3, 3), kColours[2]);
    }

    void plainIconNamedAniInTheViewer()
    {
        // Drawing any step of a plain icon succeeds: the frames end at its one step.
        env->touch("plain.ani", makeIco({colouredIcon(kColours[1])}));
        start();
        form->action("preview")->setChecked(true);
        click("plain.ani");
        auto* viewer = WindowRegistry::instance().existing<GraphicViewer>("picform");
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Graphic Viewer [plain.ani] {Icons/Frames = 1}"));
        QCOMPARE(*viewer->surface().pixel(3, 3), kColours[1]);
        // A single frame still gives a surface 136 pixels high, four rows of 34.
        QCOMPARE(viewer->surface().height(), 34 * 4);
    }

    void extractBitmapRenderings_data()
    {
        QTest::addColumn<QString>("iconsize");
        QTest::addColumn<int>("s");
        // The stored iconsize value "0" to "3" selects renderings of 16, 32, 48 or 64 pixels.
        QTest::newRow("16") << "0" << 16;
        QTest::newRow("32") << "1" << 32;
        QTest::newRow("48") << "2" << 48;
        QTest::newRow("64, one rendering") << "3" << 64;
    }
    void extractBitmapRenderings()
    {
        QFETCH(QString, iconsize);
        QFETCH(int, s);
        // With extractbmp set to "1", Extract writes a bitmap; the filter checked below is the BMP
        // one.
        writesetting("extractbmp", "1");
        writesetting("iconsize", iconsize);
        env->touch("two.dll", makePe(groupsOf(2), false));
        start();
        click("two.dll");
        button("Command1(1)")->click();  // the second icon, blue... green
        const QString target = env->path("out.bmp");
        dialogs->fileAnswers.enqueue(target);
        button("extractbtn")->click();
        QCOMPARE(dialogs->fileCalls.size(), 1);
        QCOMPARE(dialogs->fileCalls[0].filter, QStringLiteral("Window's Bitmap (*.bmp)|*.bmp"));
        // The dialog starts in defaultSaveFolder(), not in the program's folder.
        QCOMPARE(dialogs->fileCalls[0].initialDir, defaultSaveFolder());
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].text, QStringLiteral("Icon, image and mask saved to \r") + target + ".");
        QCOMPARE(dialogs->boxes[0].title, QString());
        Picture bmp = loadPicture(target);
        const QImage& img = bmp.bitmap();
        PreviewArea a = form->previewArea();
        // The bitmap is as wide as the box's inner area: the box width a.s / 15 rounded, less 4.
        QCOMPARE(img.width(), qRound(a.s / 15) - 4);  // the icon box's inner area
        const QRgb magenta = 0xFF00FF;  // mask colour 13 when nothing is stored
        auto at = [&img](int x, int y) { return img.pixel(x, y) & 0xFFFFFF; };
        // The icon drawn through its mask fills the top-left s by s square.
        QCOMPARE(at(1, 1), kColours[1]);              // icon through its mask
        // With s = 16, x = 15 falls in the scaled masked quarter, columns 12 to 15, so it shows
        // the magenta ground.
        QCOMPARE(at(s - 1, 1), magenta);              // its masked quarter
        QCOMPARE(at(img.width() - 1, img.height() - 1), magenta);  // nothing drawn there
        if (s < 64) {
            // Below 64, the mask is drawn to the right of the icon and the bare image below it.
            // With s = 16 the mask is read at (17, 1) and (31, 1), and the image at (1, 17) and
            // (15, 17).
            QCOMPARE(at(s + 1, 1), 0x000000u);        // the mask: opaque black
            QCOMPARE(at(2 * s - 1, 1), 0xFFFFFFu);    // masked white
            QCOMPARE(at(1, s + 1), kColours[1]);      // the image alone
            QCOMPARE(at(s - 1, s + 1), 0x000000u);    // image without mask: black there
        } else {
            // At 64 only one rendering fits, so the place of the mask holds the magenta ground.
            QCOMPARE(at(s + 1, 1), magenta);
        }
        // Afterwards the browser shows icon 1 again and lists the new file.
        QCOMPARE(panel("pwidth"), QStringLiteral("1"));
        // The list now holds two.dll and the new out.bmp.
        QVERIFY(form->file1->listCount() == 2);
    }

    void extractIconIs32WithItsMaskRules_data()
    {
        QTest::addColumn<QString>("usemask");
        QTest::addColumn<bool>("transparentAtMask");
        QTest::newRow("empty store: no mask colour") << QString() << false;
        QTest::newRow("mask colour used") << "0" << true;
    }
    void extractIconIs32WithItsMaskRules()
    {
        QFETCH(QString, usemask);
        QFETCH(bool, transparentAtMask);
        // A null string means no setting is written at all, which is not the same as storing a
        // value.
        if (!usemask.isNull())
            writesetting("usemask", usemask);
        writesetting("iconsize", "3");  // ICO output ignores it
        env->touch("one.ico", makeIco({colouredIcon(0xFF0000)}));
        start();
        click("one.ico");
        const QString target = env->path("copy");  // typed without extension: kept so
        dialogs->fileAnswers.enqueue(target);
        button("extractbtn")->click();
        QCOMPARE(dialogs->fileCalls[0].filter, QStringLiteral("Window's Icon (*.ico)|*.ico"));
        QCOMPARE(dialogs->boxes.size(), 1);
        // The message names the target exactly as answered, with no extension added.
        QCOMPARE(dialogs->boxes[0].text, QStringLiteral("Icon saved to \r") + target + ".");
        auto icon = readIcoBack(target);
        QVERIFY(icon);
        QCOMPARE(icon->color.size(), QSize(32, 32));
        // A mask value of 0 marks an opaque pixel. (3, 3) lies in the coloured part, and (30, 3)
        // in the masked quarter.
        QCOMPARE(icon->mask.pixelColor(3, 3).red(), 0);
        // The masked quarter was drawn over the mask colour (magenta, 13): transparent only
        // when the mask colour is used.
        QCOMPARE(icon->mask.pixelColor(30, 3).red() != 0, transparentAtMask);
        QCOMPARE(panel("pwidth"), QStringLiteral("1"));
    }

    void extractFromAndToNamesThatAreNotUtf8()
    {
        const QByteArray folder = QFile::encodeName(env->folder());
        const QByteArray ico = makeIco({colouredIcon(0x00FF00)});
        // The file is created through POSIX calls with its raw name bytes, so the name is not
        // converted through QString on the way.
        const int fd = ::open((folder + "/\xff\xfe.ico").constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, ico.constData(), size_t(ico.size())), ssize_t(ico.size()));
        ::close(fd);
        start();
        // fromNativeName turns the raw bytes into the QString the list shows, so click can find
        // the entry.
        click(fromNativeName(QByteArray("\xff\xfe.ico")));
        QCOMPARE(panel("ptype"), QStringLiteral("Icons"));
        QCOMPARE(boxPixel(), 0x00FF00u);
        const QString target = fromNativeName(folder + "/copy-\xe9.ico");
        dialogs->fileAnswers.enqueue(target);
        button("extractbtn")->click();
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].text, QStringLiteral("Icon saved to \r") + target + ".");
        struct stat st;
        // stat with the raw bytes confirms the copy exists under exactly that byte name and is not
        // empty.
        QCOMPARE(::stat((folder + "/copy-\xe9.ico").constData(), &st), 0);
        QVERIFY(st.st_size > 0);
        QStringList listed;
        for (int i = 0; i < form->file1->listCount(); ++i)
            listed << form->file1->entry(i);
        // The new file appears in the list under the same conversion of its name.
        QVERIFY(listed.contains(fromNativeName(QByteArray("copy-\xe9.ico"))));
    }

    void extractTakesTheAnimatedCursorsFrame()
    {
        std::vector<QByteArray> frames;
        for (QRgb c : kColours)
            frames.push_back(makeIco({colouredIcon(c)}, true));
        env->touch("run.ani", makeAni(frames));
        start();
        click("run.ani");
        // Extract takes the frame number from the pwidth label. Frame 3 is the third frame, so the
        // written icon must show kColours[2].
        form->findChild<QLabel*>("pwidth")->setText("3");  // as the player leaves it on frame 3
        dialogs->fileAnswers.enqueue(env->path("frame.ico"));
        button("extractbtn")->click();
        auto icon = readIcoBack(env->path("frame.ico"));
        QVERIFY(icon);
        QCOMPARE(icon->color.pixel(3, 3) & 0xFFFFFF, kColours[2]);
    }

    void cancelWritesNothing()
    {
        env->touch("one.ico", makeIco({colouredIcon(0xFF0000)}));
        start();
        click("one.ico");
        // Hidden files are listed too, so a leftover temporary file would also make the listings
        // differ.
        const QStringList before = QDir(env->folder()).entryList(QDir::Files | QDir::Hidden);
        button("extractbtn")->click();  // the scripted dialog answers Cancel
        QCOMPARE(dialogs->fileCalls.size(), 1);
        // With no answer queued, the dialog is cancelled: one file call, no message, and the
        // folder unchanged.
        QVERIFY(dialogs->boxes.isEmpty());
        QCOMPARE(QDir(env->folder()).entryList(QDir::Files | QDir::Hidden), before);
    }

    void writeFailureIsReported()
    {
        env->touch("one.ico", makeIco({colouredIcon(0xFF0000)}));
        // A folder already holds the target name, so writing the icon there must fail.
        QDir(env->folder()).mkdir("taken.ico");
        start();
        click("one.ico");
        dialogs->fileAnswers.enqueue(env->path("taken.ico"));
        button("extractbtn")->click();
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].title, QStringLiteral("Icon Create Error"));
        QCOMPARE(dialogs->boxes[0].text,
                 QStringLiteral("An Error has occurred.\rNumber :75\rDescription: Path/File access error"));
        QVERIFY(QFileInfo(env->path("taken.ico")).isDir());
        // No hidden file starting with ".taken" remains after the failed write.
        QCOMPARE(QDir(env->folder()).entryList({".taken*"}, QDir::Hidden | QDir::Files), QStringList());
    }

    // Both save dialogs start where the user keeps pictures, not in the program's folder
    // (which an installed program cannot write), unless the setting names a folder.
    void saveDialogsStartInThePicturesFolder_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("stored");    // "-": nothing stored; "~": a folder of the test's
        QTest::addColumn<QString>("pictures");  // the home's Pictures folder; empty: none
        QTest::addColumn<QString>("expected");  // "P": Pictures, "H": home, "~": the stored folder
        for (const char* command : {"Extract", "Make Icon"}) {
            const QByteArray c(command);
            // For each command, an empty stored value counts as nothing stored and leads to the
            // Pictures folder.
            QTest::newRow(c + ", nothing stored") << command << "-" << "Pictures" << "P";
            QTest::newRow(c + ", stored empty") << command << "" << "Pictures" << "P";
            // The Pictures folder under another name is still expected as "P", that is
            // home.pictures().
            QTest::newRow(c + ", Pictures of another name") << command << "-" << "Bilder" << "P";
            QTest::newRow(c + ", no Pictures folder") << command << "-" << "" << "H";
            QTest::newRow(c + ", a folder stored") << command << "~" << "Pictures" << "~";
        }
    }
    void saveDialogsStartInThePicturesFolder()
    {
        QFETCH(QString, command);
        QFETCH(QString, stored);
        QFETCH(QString, pictures);
        QFETCH(QString, expected);
        // pictures names the home's Pictures folder; an empty name leaves the home without one, so
        // "H" is expected.
        TemporaryHome home(pictures);
        // "-" writes nothing, "~" stores the test's own folder, and any other value is stored as
        // given, such as the empty string.
        if (stored != u"-")
            writesetting("extractdir", stored == u"~" ? env->folder() : stored);
        const bool extract = command == u"Extract";
        if (extract)
            env->touch("one.ico", makeIco({colouredIcon(0xFF0000)}));
        else
            env->touch("pic.bmp", makeBmp(solidImage(8, 8, qRgb(0, 0, 200)), 24));
        start();
        click(extract ? "one.ico" : "pic.bmp");
        (extract ? button("extractbtn") : form->MakeIcon)->click();  // the dialog is cancelled
        QCOMPARE(dialogs->fileCalls.size(), 1);
        // The letter is mapped to a folder: "P" to home.pictures(), "H" to home.path(), and
        // anything else to the test's folder.
        const QString folder = expected == u"P" ? home.pictures() : expected == u"H" ? home.path() : env->folder();
        QCOMPARE(dialogs->fileCalls[0].initialDir, folder);
        QVERIFY(dialogs->boxes.isEmpty());
    }

    void makeIconFromABitmap_data()
    {
        QTest::addColumn<QString>("usemask");
        QTest::addColumn<bool>("whiteTransparent");
        QTest::newRow("empty store") << QString() << false;
        QTest::newRow("mask colour white") << "0" << true;
    }
    void makeIconFromABitmap()
    {
        QFETCH(QString, usemask);
        QFETCH(bool, whiteTransparent);
        if (!usemask.isNull())
            writesetting("usemask", usemask);
        // The 64 by 64 picture has its top half blue (0, 0, 200) and its bottom half white, so
        // after scaling to 32 the point (5, 5) is blue and (5, 25) white.
        QImage img = solidImage(64, 64, qRgb(255, 255, 255));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                img.setPixel(x, y, qRgb(0, 0, 200));
        env->touch("pic.bmp", makeBmp(img, 24));
        start();
        click("pic.bmp");
        QVERIFY(form->MakeIcon->isVisible());
        dialogs->fileAnswers.enqueue(env->path("made.ico"));
        form->MakeIcon->click();
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].text, QStringLiteral("Icon saved to \r") + env->path("made.ico") + ".");
        auto icon = readIcoBack(env->path("made.ico"));
        QVERIFY(icon);
        QCOMPARE(icon->color.size(), QSize(32, 32));
        QCOMPARE(icon->color.pixel(5, 5) & 0xFFFFFF, 0x0000C8u);
        // White at (5, 25) turns transparent only when usemask is stored as "0".
        QCOMPARE(icon->mask.pixelColor(5, 25).red() != 0, whiteTransparent);
        // After the icon is saved the bitmap is previewed again, so the type panel reads BitMap.
        QCOMPARE(panel("ptype"), QStringLiteral("BitMap"));  // the picture is previewed again
    }

    // A shape on a mask-coloured ground, scaled by a factor that splits edge pixels: each
    // pixel of the icon is either transparent or exactly the shape's colour, and the shape
    // keeps about its scaled area.
    void makeIconLeavesNoHaloRoundTheShape_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("maskcol");
        QTest::addColumn<QRgb>("shape");
        // maskcol 15 gives a white ground and 13 a magenta one. A side of 96 scales down by 3 to
        // 32, and 20 scales up by 1.6.
        QTest::newRow("down by 3, white ground") << 96 << 15 << qRgb(200, 0, 0);
        QTest::newRow("down by 3, magenta ground") << 96 << 13 << qRgb(0, 0, 0);
        QTest::newRow("up from 20") << 20 << 15 << qRgb(0, 128, 0);
        QTest::newRow("large") << 1500 << 15 << qRgb(10, 20, 30);
    }
    void makeIconLeavesNoHaloRoundTheShape()
    {
        QFETCH(int, side);
        QFETCH(int, maskcol);
        QFETCH(QRgb, shape);
        // usemask "0" together with maskcol makes the ground colour the one made transparent.
        writesetting("usemask", "0");
        writesetting("maskcol", QString::number(maskcol));
        const QRgb ground = maskcol == 15 ? qRgb(255, 255, 255) : qRgb(255, 0, 255);
        // A square from a third to two thirds of the side, its edges off the scale's grid.
        const int from = side / 3 + 1, to = side * 2 / 3 + 1;
        QImage img = solidImage(side, side, ground);
        for (int y = from; y < to; ++y)
            for (int x = from; x < to; ++x)
                img.setPixel(x, y, shape);
        env->touch("shape.bmp", makeBmp(img, 24));
        start();
        click("shape.bmp");
        dialogs->fileAnswers.enqueue(env->path("shape.ico"));
        form->MakeIcon->click();
        QCOMPARE(dialogs->boxes.size(), 1);
        QVERIFY(dialogs->boxes[0].text.startsWith(QStringLiteral("Icon saved to")));
        auto icon = readIcoBack(env->path("shape.ico"));
        QVERIFY(icon);
        int opaque = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // A nonzero mask marks a transparent pixel, so it is skipped. Every opaque pixel
                // must equal the shape colour exactly, with no blend with the ground.
                if (icon->mask.pixelColor(x, y).red() != 0)
                    continue;
                ++opaque;
                QCOMPARE(icon->color.pixel(x, y) & 0xFFFFFF, shape & 0xFFFFFF);
            }
        }
        // The scaled area of the square. For side 96 it is (32 * 32 / 96) squared, about 113.8;
        // for side 20 it is 11.2 squared, about 125.4.
        const double expected = std::pow((to - from) * 32.0 / side, 2);
        // The allowance grows with the scaled edge length. For side 96 it is 4 * 32 * 32 / 96 + 4,
        // about 46.7 pixels.
        QVERIFY2(std::abs(opaque - expected) <= 4 * 32 * (to - from) / double(side) + 4,
                 qPrintable(QStringLiteral("%1 opaque pixels, about %2 expected").arg(opaque).arg(expected)));
    }
};

// QTEST_MAIN provides main, which runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestIconBrowse)
#include "tst_iconbrowse.moc"
