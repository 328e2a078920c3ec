// SPDX-License-Identifier: GPL-3.0-or-later
#include "apperror.h"
#include "filelistbox.h"
#include "fixtures.h"
#include "formatfixtures.h"
#include "form1.h"
#include "imagebox.h"
#include "metafixtures.h"
#include "nativenames.h"
#include "richtextbox.h"
#include "mainwindowsession.h"
#include "scripteddialogs.h"
#include "settingsstore.h"
#include "startup.h"
#include "statuspanels.h"
#include "surfacebox.h"
#include "testenv.h"
#include "toolwindow.h"
#include "viewers.h"
#include "windowregistry.h"

#include <QAction>
#include <QBuffer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace fern;
using namespace fern::test;

namespace {
QByteArray jpeg(int w, int h)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    patternImage(w, h).save(&b, "jpeg");
    return out;
}

// Makes itself the program starter for as long as it lives and clears that again on destruction,
// so it must be created after start() and must outlive the preview trigger. Each start() throws
// AppError FileNotFound, which the "File Error" box reports as number 53, "File not found".
class FailingStarter : public ProgramStarter {
public:
    FailingStarter() { setProgramStarter(this); }
    ~FailingStarter() override { setProgramStarter(nullptr); }
    void start(const ProgramCall&) override { throw AppError(err::FileNotFound); }
};
}  // namespace

class TestPreview : public QObject, protected MainWindowSession {
    Q_OBJECT

    QRect px(const TwipRect& r) const
    {
        // Turns twips into pixels at 15 twips a pixel, so px() of a PreviewArea rectangle can be
        // compared with a widget's geometry. For example, 750 twips give 50 pixels.
        return QRect(qRound(r.left / 15), qRound(r.top / 15), qRound(r.width / 15), qRound(r.height / 15));
    }

private slots:
    void init() { beginSession(); }
    void cleanup() { endSession(); }

    // A 64 by 32 bitmap lies wider than it is tall, so its long side takes the full square side s
    // and its height is half of that. It is centred in the square after the margin m is added.
    void wideBitmapIsScaledIntoTheSquare()
    {
        env->touch("wide.bmp", makeBmp(patternImage(64, 32), 24));
        start();
        click("wide.bmp");
        PreviewArea a = form->previewArea();
        QCOMPARE(panel("ptype"), QStringLiteral("BitMap"));
        QCOMPARE(panel("pwidth"), QStringLiteral("64"));
        QCOMPARE(panel("pheight"), QStringLiteral("32"));
        QCOMPARE(form->findChild<QLabel*>("pwidth")->toolTip(), QStringLiteral("Width of picture"));
        QCOMPARE(panel("fname1"), QStringLiteral("wide.bmp"));
        QCOMPARE(panel("sel"), QStringLiteral("Item 0 Selected "));
        QVERIFY(form->openpic->isVisible());
        // The 2:1 ratio of the picture, put in twips: s by s/2.
        QSize ext = QSize(int(a.s), int(a.s) / 2);
        QCOMPARE(form->openpic->geometry(), px(a.centred(a.m + ext.width(), a.m + ext.height())));
        QVERIFY(form->Label1->isVisible() && form->Shape1->isVisible());
        QVERIFY(form->MakeIcon->isVisible());
        // The picture row splits the file list's width: "Auto" takes half, and "Make Icon" starts
        // where "Auto" ends.
        QCOMPARE(form->autoBtn->width(), form->file1->width() / 2);
        QCOMPARE(form->MakeIcon->x(), form->autoBtn->x() + form->autoBtn->width());
        QVERIFY(!form->text3->isVisible());
    }

    // The width and height panels give the picture's own pixel count at any resolution,
    // although the picture carries its size in HIMETRIC (640 pixels are 16933 of them at 96
    // per inch, which is 639.99 pixels again).
    void statusBarGivesTruePixelCounts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("ppi");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Encoded once and used in two rows, so both rows test the same bytes at different screen
        // densities.
        const QByteArray png640 = encodeWithQt(patternImage(640, 480), "png");
        QTest::newRow("640 x 480 png") << "big.png" << png640 << 96.0 << 640 << 480;
        QTest::newRow("640 x 480 png at 120 per inch") << "big.png" << png640 << 120.0 << 640 << 480;
        QTest::newRow("64 x 32 bmp") << "wide.bmp" << makeBmp(patternImage(64, 32), 24) << 96.0 << 64 << 32;
        QTest::newRow("64 x 32 bmp at 144 per inch") << "wide.bmp" << makeBmp(patternImage(64, 32), 24) << 144.0 << 64
                                                     << 32;
        QTest::newRow("33 x 17 gif") << "odd.gif" << makeGif(patternImage(33, 17)) << 96.0 << 33 << 17;
        // 1 by 1 is the smallest picture, where any rounding of the HIMETRIC size back to pixels
        // could turn into 0 or 2.
        QTest::newRow("1 x 1 jpeg") << "dot.jpg" << jpeg(1, 1) << 96.0 << 1 << 1;
        QTest::newRow("1001 x 3 jpeg at 72 per inch") << "strip.jpg" << jpeg(1001, 3) << 72.0 << 1001 << 3;
    }
    void statusBarGivesTruePixelCounts()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(double, ppi);
        QFETCH(int, width);
        QFETCH(int, height);
        // The pixels per inch come from the row, so the panels must give the same counts whatever
        // the density used to turn HIMETRIC back into pixels.
        setScreenMetrics({1024, 768, ppi});
        env->touch(name, bytes);
        start();
        click(name);
        QCOMPARE(panel("ptype"), QStringLiteral("BitMap"));
        QCOMPARE(panel("pwidth"), QString::number(width));
        QCOMPARE(panel("pheight"), QString::number(height));
    }

    // Names shown to the user keep the case the file system has: "MixedCase.GIF" and
    // "mixedcase.gif" are two files here. Only the endings are compared without case.
    void shownNamesKeepTheirCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("caption");
        QTest::newRow("upper-case gif") << "MixedCase.GIF" << "BitMap" << "picform" << "Graphic Viewer [MixedCase.GIF]";
        QTest::newRow("lower-case twin") << "mixedcase.gif" << "BitMap" << "picform" << "Graphic Viewer [mixedcase.gif]";
        QTest::newRow("text") << "ReadMe.TXT" << "Text" << "txtform" << "RTF/Text Viewer [ReadMe.TXT]";
        QTest::newRow("icon file") << "Tool.ICO" << "Icons" << "picform" << "Graphic Viewer [Tool.ICO] {Icons/Frames = 1}";
    }
    void shownNamesKeepTheirCase()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(QString, viewer);
        QFETCH(QString, caption);
        // All four files exist in every row, so the lower-case twin is always beside
        // "MixedCase.GIF". The width panel (20 or 30) then shows which of the two was really
        // opened.
        env->touch("MixedCase.GIF", makeGif(patternImage(20, 10)));
        env->touch("mixedcase.gif", makeGif(patternImage(30, 15)));
        env->touch("ReadMe.TXT", "Some text\n");
        env->touch("Tool.ICO", makeIco({icoImage(patternImage(32, 32), 24)}));
        start();
        click(name);
        QCOMPARE(panel("ptype"), label);
        QCOMPARE(panel("fname1"), name);
        if (name.endsWith(u"gif", Qt::CaseInsensitive))  // each twin is itself, not the other
            QCOMPARE(panel("pwidth"), name == u"MixedCase.GIF" ? QStringLiteral("20") : QStringLiteral("30"));
        // Opens the viewer from the menu entry. Its caption must keep the listed case too, and for
        // an icon file it also carries the frame count.
        form->action("mnuFilepreview")->trigger();
        QWidget* shown = WindowRegistry::instance().existing(viewer);
        QVERIFY(shown && shown->isVisible());
        QCOMPARE(shown->windowTitle(), caption);
    }

    // An animated cursor named in capitals still gets its "Go!" button and player row.
    void capitalAniEndingStillPlays()
    {
        const QByteArray frame = makeIco({icoImage(patternImage(32, 32), 24)}, true);
        env->touch("Walk.ANI", makeAni({frame, frame}));
        start();
        click("Walk.ANI");
        QCOMPARE(panel("fname1"), QStringLiteral("Walk.ANI"));
        QVERIFY(form->gobtn->isVisible());
        // The player row follows the "Go!" button directly: Command1[0] starts at its right edge.
        QCOMPARE(form->Command1[0]->x(), form->gobtn->x() + form->gobtn->width());
    }

    void picturesByKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("makeIcon");
        // A capital ending again, this time for a still GIF that still counts as a BitMap and
        // offers "Make Icon".
        QTest::newRow("gif") << "anim.GIF" << makeGif(patternImage(20, 10)) << "BitMap" << true;
        QTest::newRow("jpeg") << "photo.jpg" << jpeg(80, 60) << "BitMap" << true;
        // Metafiles report "MetaFile" and get no "Make Icon" button, unlike the bitmap kinds.
        QTest::newRow("wmf") << "chart.wmf" << makePlaceableWmf(100, 50, 1000, qRgb(1, 2, 3)) << "MetaFile" << false;
        QTest::newRow("emf") << "chart.emf" << makeEmf(2540, 1270, qRgb(1, 2, 3)) << "MetaFile" << false;
        // The bytes decide the kind, not the ending: a BMP named .txt is shown as a BitMap.
        QTest::newRow("picture named txt") << "really.txt" << makeBmp(patternImage(4, 4), 8) << "BitMap" << true;
    }
    void picturesByKind()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, label);
        QFETCH(bool, makeIcon);
        env->touch(name, bytes);
        start();
        click(name);
        QCOMPARE(panel("ptype"), label);
        QCOMPARE(form->MakeIcon->isVisible(), makeIcon);
        QCOMPARE(panel("fname1"), name);
    }

    void portraitPictureTakesTheHeight()
    {
        env->touch("tall.bmp", makeBmp(patternImage(20, 60), 24));
        start();
        click("tall.bmp");
        PreviewArea a = form->previewArea();
        // A 20 by 60 bitmap is portrait, so the height takes the square side s and the width is a
        // third of it.
        QSize ext(int(a.s / 3), int(a.s));
        QCOMPARE(form->openpic->geometry(), px(a.centred(a.m + ext.width(), a.m + ext.height())));
    }

    void notPicturesGoToTheTextPreview_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("label");
        QTest::newRow("text") << "notes.txt" << QByteArray("hello\nworld\n") << "Text";
        QTest::newRow("rtf") << "letter.rtf" << QByteArray("{\\rtf1\\ansi \\b Bold\\b0  text\\par}") << "RTF";
        // An icon file whose contents do not parse keeps the "Icons" label but falls back to the
        // text preview.
        QTest::newRow("damaged icon") << "broken.ico" << QByteArray("\0\0\1\0\5\0garbage", 13) << "Icons";
        // Only the first bytes look like a program. With no icons to show, it is "Other".
        QTest::newRow("program without icons") << "tool.exe" << QByteArray("MZ not really") << "Other";
        QTest::newRow("nul bytes") << "data.bin" << QByteArray("a\0b\0c", 5) << "Other";
    }
    void notPicturesGoToTheTextPreview()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, label);
        env->touch(name, bytes);
        start();
        click(name);
        QCOMPARE(panel("ptype"), label);
        QVERIFY(form->text3->isVisible());
        QVERIFY(!form->openpic->isVisible());
        // For the text preview the width panel gives the file length, with a trailing " Bytes ",
        // and the height panel gives the style.
        QCOMPARE(panel("pwidth"), QString::number(bytes.size()) + " Bytes ");
        QCOMPARE(panel("pheight"), QStringLiteral("Normal "));
        QCOMPARE(panel("sel"), QStringLiteral("Item 0 Selected "));
        QCOMPARE(form->findChild<QLabel*>("pwidth")->toolTip(), QStringLiteral("File Length"));
        // The box fills the column from the caption row to 20 twips above "Auto".
        QCOMPARE(form->text3->y(), form->Text1->y());
        QCOMPARE(form->text3->x(), form->file1->x() + form->file1->width());
        // For RTF the box must render the markup rather than show it raw: "Bold" carries bold
        // weight.
        if (label == "RTF") {
            QTextCursor c = form->text3->richView()->document()->find("Bold");
            QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
            QVERIFY(form->text3->showsRtf());
        }
    }

    void namesThatAreNotUtf8_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("label");
        QTest::newRow("bitmap") << QByteArray("\xff.bmp") << makeBmp(patternImage(8, 4), 24) << "BitMap";
        QTest::newRow("text, latin-1 name") << QByteArray("Caf\xe9.txt") << QByteArray("hello\n") << "Text";
        QTest::newRow("icon file") << QByteArray("\xfe\xc3(.ico") << makeIco({icoImage(solidImage(32, 32, qRgb(9, 8, 7)), 24)})
                                   << "Icons";
    }
    void namesThatAreNotUtf8()
    {
        // Made by raw calls, as another program would; once such a file was listed but every
        // click on it said "File not found".
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, label);
        // The file is written through open() with the raw name bytes, joined to the encoded folder
        // path. This way no Qt name conversion touches the name before the listing reads it back.
        const int fd = ::open((QFile::encodeName(env->folder()) + '/' + name).constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        // All the bytes must go out in one write, or the preview would judge a short file.
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
        start();
        // The list holds the name as decoded from the file system. Clicking and comparing go by
        // that string, while the panel and the list row show displayName() of it.
        const QString listed = fromNativeName(name);
        click(listed);
        QCOMPARE(form->file1->fileName(), listed);
        QCOMPARE(panel("ptype"), label);
        QCOMPARE(panel("fname1"), displayName(listed));
        QVERIFY(!panel("fname1").contains(QChar(0xDCFF)));
        const QModelIndex row = form->file1->model()->index(form->file1->listIndex(), 0);
        QCOMPARE(row.data(Qt::DisplayRole).toString(), displayName(listed));
        if (label == "BitMap")
            QVERIFY(form->openpic->isVisible());
        else if (label == "Text")
            QCOMPARE(form->text3->text(), QStringLiteral("hello\n"));
        else
            QVERIFY(form->dllpicbox->isVisible());
        // The graphic viewer shows it too, captioned by the shown name.
        if (label != "Text") {
            // Checks the preview entry without triggering it, then clicks again, so the viewer
            // opens through the list's path for the same file.
            form->action("preview")->setChecked(true);
            click(listed);
            auto* viewer = WindowRegistry::instance().existing<GraphicViewer>("picform");
            QVERIFY(viewer && viewer->isVisible());
            QVERIFY(viewer->windowTitle().startsWith("Graphic Viewer [" + displayName(listed) + ']'));
        }
    }

    void emptyFileSaysSo()
    {
        env->touch("empty.txt", QByteArray());
        start();
        click("empty.txt");
        // An empty file gets a fixed message in 14-point bold, and the width and height panels are
        // left empty rather than showing "0 Bytes".
        QCOMPARE(form->text3->text(), QStringLiteral("\n\n    0 length file."));
        QCOMPARE(panel("pwidth"), QString());
        QCOMPARE(panel("pheight"), QString());
        QCOMPARE(form->text3->richView()->font().pointSize(), 14);
        QVERIFY(form->text3->richView()->font().bold());
    }

    void sizeLimitIsStrict_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("loaded");
        // 1023 bytes load and 1024 do not, so a file is loaded only when it is strictly smaller
        // than the limit.
        QTest::newRow("just under") << 1023 << true;
        QTest::newRow("exactly the limit") << 1024 << false;
    }
    void sizeLimitIsStrict()
    {
        QFETCH(int, bytes);
        QFETCH(bool, loaded);
        // The setting is in megabytes: 0.0009765625 × 1,048,576 = 1024 bytes.
        writesetting("maxpsize", "0.0009765625");  // 1024 bytes
        env->touch("big.txt", QByteArray(bytes, 'a'));
        start();
        click("big.txt");
        if (loaded)
            QCOMPARE(form->text3->text().count(u'a'), bytes);
        else
            QCOMPARE(form->text3->text(), QStringLiteral("\nFile exceeds\nMax File Length\nSetting."));
    }

    void vanishedFileCannotBeAccessed()
    {
        env->touch("gone.txt", "x");
        start();
        click("gone.txt");
        // The file goes away after the click has already loaded it. load_txtfile is then called
        // directly to make the reader meet a missing file, which it reports in the box and not in
        // a dialog.
        QFile::remove(env->path("gone.txt"));
        form->load_txtfile();
        QCOMPARE(form->text3->text(), QStringLiteral("\nUnable to access file\nFile not found"));
        QVERIFY(dialogs->boxes.isEmpty());
    }

    // A FIFO in the folder, whatever its name says it is, is previewed without a wait, as the
    // empty file it is to a listing: the readers refuse anything but a regular file before
    // they read. (The hang guard, far beyond any preview, writes to the FIFO to free a reader
    // that waits on it, and fails the case.)
    void fifosArePreviewedWithoutWaiting_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"pipe", "pipe.bmp", "pipe.ico", "pipe.exe", "pipe.ani", "pipe.avi", "pipe.svg",
                                 "pipe.txt", "pipe.rtf"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void fifosArePreviewedWithoutWaiting()
    {
        QFETCH(QString, name);
        // The FIFO takes the row's name, so every kind the endings select meets a FIFO, including
        // a name with no ending.
        const QByteArray fifo = nativeName(env->path(name));
        // mkfifo must succeed, or the case would test an ordinary missing file.
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        start();
        std::mutex lock;
        std::condition_variable answered;
        bool done = false, freed = false;
        // The guard waits up to 60 seconds for the click to return. If the click hangs in a read,
        // the guard sets freed and keeps opening the FIFO for writing every 200 ms. A reader
        // blocked opening it can then go on, and it reads end of file when the guard closes its
        // end.
        std::thread guard([&] {
            std::unique_lock<std::mutex> held(lock);
            if (answered.wait_for(held, std::chrono::seconds(60), [&] { return done; }))
                return;
            while (!done) {
                freed = true;
                // With O_NONBLOCK, opening for writing fails when no reader is waiting instead of
                // blocking the guard itself. A failed open is simply retried.
                const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
                answered.wait_for(held, std::chrono::milliseconds(200), [&] { return done; });
            }
        });
        // The click runs on this thread, and any wait on the FIFO would block here.
        click(name);
        {
            // done is set under the lock, so the guard's predicate cannot miss it between its
            // check and its wait.
            std::lock_guard<std::mutex> held(lock);
            done = true;
        }
        answered.notify_all();
        // Joining before reading freed means freed is read only after the guard has stopped
        // writing it.
        guard.join();
        QVERIFY2(!freed, "the preview waited on the FIFO");
        QVERIFY(!form->openpic->isVisible());
        // Read as an empty file, a FIFO gets the same message as empty.txt.
        QCOMPARE(form->text3->text(), QStringLiteral("\n\n    0 length file."));
    }

    void previewFollowsTheListInTheGraphicViewer()
    {
        env->touch("a.bmp", makeBmp(patternImage(64, 32), 24));
        env->touch("b.bmp", makeBmp(patternImage(10, 20), 24));
        env->touch("c.txt", QByteArray(3000, 'z'));
        // 0.001 MB is about 1048 bytes, so the 3000-byte c.txt is over the limit in the main
        // window only.
        writesetting("maxpsize", "0.001");  // c.txt exceeds it in the main window
        start();
        click("a.bmp");
        form->action("mnuFilepreview")->trigger();
        QVERIFY(form->action("preview")->isChecked());
        QCOMPARE(form->action("mnuFilepreview")->text(), QStringLiteral("No &Preview"));
        auto* viewer = WindowRegistry::instance().existing<GraphicViewer>("picform");
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Graphic Viewer [a.bmp]"));
        // Outer size: the HIMETRIC size applied as twips plus 50 and 10 pixels.
        QCOMPARE(viewer->size(), QSize(qRound((1693 + 750) / 15.0), qRound((847 + 150) / 15.0)));
        click("b.bmp");
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Graphic Viewer [b.bmp]"));
        click("c.txt");
        auto* text = WindowRegistry::instance().existing<TextViewer>("txtform");
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->windowTitle(), QStringLiteral("RTF/Text Viewer [c.txt]"));
        // The text viewer reads the whole file, while the main window's box keeps the over-limit
        // message.
        QCOMPARE(text->box()->text().count(u'z'), 3000);  // whole, whatever the limit
        QCOMPARE(form->text3->text(), QStringLiteral("\nFile exceeds\nMax File Length\nSetting."));
        // Turning the view off hides the tool window.
        click("a.bmp");
        form->action("mnuFilepreview")->trigger();
        // "picformmdi" is the tool window that holds the viewers. Turning the view off hides it
        // rather than only the viewer.
        QVERIFY(!WindowRegistry::instance().existing("picformmdi")->isVisible());
        QCOMPARE(form->action("mnuFilepreview")->text(), QStringLiteral("&Preview"));
    }

    // The viewer for the file on view comes to the front of the tool window, whichever of
    // the two was in front before, whether the list or the Preview entry shows it.
    void theViewerOfTheCurrentFileIsInFront()
    {
        env->touch("a.bmp", makeBmp(patternImage(16, 16), 24));
        env->touch("b.txt", "some text");
        start();
        click("a.bmp");
        form->action("mnuFilepreview")->trigger();
        auto* tool = WindowRegistry::instance().existing<ToolWindow>("picformmdi");
        auto* graphic = WindowRegistry::instance().existing<GraphicViewer>("picform");
        QVERIFY(tool && graphic);
        // StackingOrder lists the sub-windows from bottom to top, so the last one is in front.
        auto inFront = [tool]() -> QMdiSubWindow* {
            const auto order = tool->area()->subWindowList(QMdiArea::StackingOrder);
            return order.isEmpty() ? nullptr : order.last();
        };
        QCOMPARE(inFront(), graphic);
        click("b.txt");
        auto* text = WindowRegistry::instance().existing<TextViewer>("txtform");
        QVERIFY(text);
        QCOMPARE(inFront(), text);
        QCOMPARE(tool->area()->activeSubWindow(), text);
        click("a.bmp");
        QVERIFY(graphic->isVisible());
        QCOMPARE(inFront(), graphic);
        QCOMPARE(tool->area()->activeSubWindow(), graphic);
        // Off after a text file, then on again for a picture with the Preview entry.
        click("b.txt");
        QCOMPARE(inFront(), text);
        // Turned off while the text viewer is in front. It must still come back with the graphic
        // viewer in front when turned on for a picture.
        form->action("mnuFilepreview")->trigger();
        QVERIFY(!tool->isVisible());
        click("a.bmp");
        form->action("mnuFilepreview")->trigger();
        QVERIFY(tool->isVisible());
        QCOMPARE(inFront(), graphic);
        QCOMPARE(tool->area()->activeSubWindow(), graphic);
    }

    void closingTheToolWindowTurnsTheViewOff()
    {
        env->touch("a.bmp", makeBmp(patternImage(8, 8), 24));
        start();
        click("a.bmp");
        form->action("mnuFilepreview")->trigger();
        auto* tool = WindowRegistry::instance().existing("picformmdi");
        QVERIFY(tool->isVisible());
        // Closing the window itself, not the menu, must uncheck the preview action and reset the
        // menu text.
        tool->close();
        QVERIFY(!form->action("preview")->isChecked());
        QCOMPARE(form->action("mnuFilepreview")->text(), QStringLiteral("&Preview"));
    }

    void zeroHeightPictureGivesTheSmallViewer()
    {
        env->touch("line.wmf", makePlaceableWmf(100, 1, 32000, qRgb(0, 0, 0)));
        start();
        click("line.wmf");
        QCOMPARE(panel("ptype"), QStringLiteral("MetaFile"));
        form->action("mnuFilepreview")->trigger();
        auto* viewer = WindowRegistry::instance().existing<GraphicViewer>("picform");
        // The size is the same 82 by 42 that an empty viewer has, as the no-file case below shows.
        QCOMPARE(viewer->size(), QSize(82, 42));
    }

    void previewButtonWithNoCurrentFileReleasesAndHides()
    {
        start();
        QCOMPARE(form->file1->fileName(), QString());
        QAction* button = form->action("preview");
        // The action is checkable. With no file chosen, triggering it must leave it unchecked and
        // open no viewer or box.
        button->trigger();
        QVERIFY(dialogs->boxes.isEmpty());
        QVERIFY(!button->isChecked());
        auto* viewer = WindowRegistry::instance().existing<GraphicViewer>("picform");
        QVERIFY(!viewer || !viewer->isVisible());
    }

    void previewOfNoFileShowsAnEmptyViewer()
    {
        start();
        // picname is cleared and previewpic is called directly, so the viewer is asked to show no
        // file at all. It shows empty brackets in its caption and keeps its smallest size.
        form->picname.clear();
        form->action("preview")->setChecked(true);
        form->previewpic();
        QVERIFY(dialogs->boxes.isEmpty());
        auto* viewer = WindowRegistry::instance().existing<GraphicViewer>("picform");
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->size(), QSize(82, 42));
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Graphic Viewer []"));
        QCOMPARE(form->action("mnuFilepreview")->text(), QStringLiteral("No &Preview"));
    }

    void programsRunInsteadOfPreviewing()
    {
        // "1" lets the preview run programs. RecordingStarter records each call instead of
        // starting anything, and it is made after start(), so it is the starter when the preview
        // is triggered.
        writesetting("runexecs", "1");
        env->touch("tool.exe", "MZ");
        start();
        RecordingStarter starter;
        click("tool.exe");
        form->action("mnuFilepreview")->trigger();
        QCOMPARE(starter.calls.size(), 1);
        QCOMPARE(starter.calls[0].program, env->path("tool.exe"));
        QCOMPARE(starter.calls[0].workingDirectory, env->folder());
        // The program ran, so no graphic viewer was created at all.
        QVERIFY(!WindowRegistry::instance().existing("picform"));
    }

    void onlyRunexecsOneRunsPrograms_data()
    {
        QTest::addColumn<QString>("runexecs");
        // "2" and "1.5" behave like "0": only the exact value 1 runs programs.
        QTest::newRow("out of range") << "2";
        QTest::newRow("fraction") << "1.5";
        QTest::newRow("off") << "0";
    }
    void onlyRunexecsOneRunsPrograms()
    {
        QFETCH(QString, runexecs);
        writesetting("runexecs", runexecs);
        env->touch("tool.exe", "MZ");
        start();
        RecordingStarter starter;
        click("tool.exe");
        form->action("mnuFilepreview")->trigger();
        QVERIFY(starter.calls.isEmpty());
        auto* text = WindowRegistry::instance().existing<TextViewer>("txtform");
        // When the setting does not allow running, the program bytes are previewed like any other
        // file.
        QVERIFY(text && text->isVisible());  // previewed as the file it is
    }

    void aProgramThatCannotStartIsReported()
    {
        writesetting("runexecs", "1");
        env->touch("run.bat", "echo");
        start();
        // Any failure of the starter reaches the user as one "File Error" box with the error's
        // number and description.
        FailingStarter starter;
        click("run.bat");
        form->action("mnuFilepreview")->trigger();
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].title, QStringLiteral("File Error"));
        QCOMPARE(dialogs->boxes[0].text, QStringLiteral("An Error has occurred.\rNumber: 53\rDescription: File not found"));
    }

    void emptyFolderOnlyClears()
    {
        start();
        // File1_Click is called directly with nothing in the folder. It only clears the panels and
        // hides both preview areas, with no file to open.
        form->File1_Click();
        QCOMPARE(panel("obj"), QStringLiteral("0 Objects."));
        QCOMPARE(panel("sel"), QStringLiteral("No items selected."));
        QVERIFY(!form->openpic->isVisible());
        QVERIFY(!form->text3->isVisible());
    }
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
