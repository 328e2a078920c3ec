// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show and the animated cursor's frames: which files a show covers and in which
// order, what stops it, and loops that survive the windows closing under them.

#include "avifixtures.h"
#include "aviplayer.h"
#include "eventwait.h"
#include "fixtures.h"
#include "iconhandles.h"
#include "imagebox.h"
#include "mainwindowsession.h"
#include "metafixtures.h"
#include "richtextbox.h"
#include "screenmetrics.h"
#include "settingsstore.h"
#include "showrules.h"
#include "surfacebox.h"
#include "toolwindow.h"
#include "viewers.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <functional>
#include <map>

using namespace fern;
using namespace fern::test;

namespace {
// Notes each file a show names, with the selection of the list at that moment, and does
// what a test asks when a given file comes up: tests act on the show's own steps, never after
// a fixed delay, which a loaded machine would stretch past a step or two.
class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(Form1* form) : form_(form)
    {
        connect(&timer_, &QTimer::timeout, this, [this] { look(); });
        timer_.start(5);
    }
    void look()
    {
        if (!form_ || form_->autoBtn->text() != u"Play" || form_->picfname == last_)
            return;
        last_ = form_->picfname;
        shown << last_;
        busy = busy || form_->cursor().shape() == Qt::BusyCursor;
        QString marks;
        for (int i = 0; i < form_->file1->listCount(); ++i)
            marks += form_->file1->isSelected(i) ? u'x' : u'.';
        selection << marks;
        if (const auto it = actions_.find(last_); it != actions_.end()) {
            const std::function<void()> action = it->second;
            actions_.erase(it);
            action();
        }
    }
    // Runs action while the show waits on the file named name, once.
    void when(const QString& name, std::function<void()> action) { actions_[name] = std::move(action); }
    QStringList shown, selection;
    bool busy = false;  // the hourglass was up while the show ran

private:
    QPointer<Form1> form_;
    QTimer timer_;
    QString last_;
    std::map<QString, std::function<void()>> actions_;
};

// Does what a test asks when the animated cursor's frame counter (the "pwidth" panel while it
// plays) first reads `frame`, and notes whether a later frame came after that.
class FrameWatcher : public QObject {
public:
    FrameWatcher(Form1* form, int frame, std::function<void()> action)
        : form_(form), frame_(QString::number(frame)), action_(std::move(action))
    {
        connect(&timer_, &QTimer::timeout, this, [this] { look(); });
        timer_.start(5);
    }
    void look()
    {
        if (!form_)
            return;
        const QString now = form_->StatusBar1->panel(4)->text();
        if (acted && now != frame_)
            movedOn = true;
        if (!acted && now == frame_ && form_->gobtn->text() == u"Stop") {
            acted = true;
            action_();
        }
    }
    bool acted = false, movedOn = false;

private:
    QPointer<Form1> form_;
    QString frame_;
    std::function<void()> action_;
    QTimer timer_;
};

const QRgb kFrameColours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
}  // namespace

class TestSlideShow : public QObject, protected MainWindowSession {
    Q_OBJECT

    void bitmaps(const QStringList& names)
    {
        for (const QString& n : names)
            env->touch(n, makeBmp(solidImage(6, 4, 0x808000), 24));
    }
    void select(const QList<int>& rows)
    {
        form->file1->setListIndex(rows.first());
        for (int r : rows)
            form->file1->setSelected(r, true);
    }
    void runShow()
    {
        form->activateWindow();
        form->autoBtn->setFocus();
        form->Auto_Click();
    }
    void checkRestored()
    {
        QCOMPARE(form->autoBtn->text(), QStringLiteral("Auto"));
        QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!form->autoBtn->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(form->focusWidget(), static_cast<QWidget*>(form->file1));
    }
    // The animated cursor's frame on view, told by the colour in the box's middle.
    int frameOnView()
    {
        const QSize s = form->dllpicbox->innerSize();
        const QRgb c = *form->dllpicbox->surface().pixel(s.width() / 2, s.height() / 2) & 0xFFFFFF;
        for (int i = 0; i < 3; ++i)
            if (c == kFrameColours[i])
                return i + 1;
        return 0;
    }
    AviPlayer* avi() const { return static_cast<AviPlayer*>(form->Avi1); }
    void anAvi(const QString& name)
    {
        QVERIFY(makeAvi(env->path(name), {Qt::red, Qt::green, Qt::blue}, QStringLiteral("msvideo1")));
    }
    void aniOfThreeFrames()
    {
        std::vector<QByteArray> frames;
        for (QRgb c : kFrameColours)
            frames.push_back(makeIco({icoImage(solidImage(32, 32, c), 24)}, true));
        env->touch(QStringLiteral("walk.ani"), makeAni(frames));
    }

private slots:
    void init() { beginSession(); }
    void cleanup() { endSession(); }

    void showList_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("none selected") << 3 << QList<int>{} << QList<int>{0, 1, 2};
        QTest::newRow("one selected") << 3 << QList<int>{1} << QList<int>{0, 1, 2};
        QTest::newRow("two selected") << 5 << QList<int>{3, 1} << QList<int>{1, 3};
        QTest::newRow("empty list") << 0 << QList<int>{} << QList<int>{};
        QTest::newRow("rows past the end") << 2 << QList<int>{1, 7, 9} << QList<int>{0, 1};
    }
    void showList()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, expected);
        const std::vector<int> got = slideShowList(count, std::vector<int>(selected.begin(), selected.end()));
        QCOMPARE(QList<int>(got.begin(), got.end()), expected);
    }

    void pictureNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("picture");
        QTest::newRow("bmp") << "a.bmp" << true;
        QTest::newRow("jpeg") << "Photo.JPEG" << true;
        QTest::newRow("metafile") << "m.wmf" << true;
        QTest::newRow("icon") << "i.ico" << true;
        QTest::newRow("text") << "t.txt" << false;
        QTest::newRow("animation") << "a.avi" << false;
        QTest::newRow("no dot") << "xgif" << true;
    }
    void pictureNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, picture);
        QCOMPARE(isPictureName(name), picture);
    }

    void oneSelectedShowsTheFolder()
    {
        bitmaps({"a.bmp", "b.bmp", "c.bmp"});
        start();
        click(QStringLiteral("b.bmp"));
        ShowWatcher w(form);
        runShow();
        QCOMPARE(w.shown, (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
        QCOMPARE(w.selection, (QStringList{".xx", "..x", "..."}));
        QVERIFY(w.busy);
        checkRestored();
    }

    void threeOfTenInListOrder()
    {
        QStringList names;
        for (int i = 0; i < 10; ++i)
            names << QStringLiteral("f%1.bmp").arg(i);
        bitmaps(names);
        start();
        select({7, 2, 5});
        ShowWatcher w(form);
        runShow();
        QCOMPARE(w.shown, (QStringList{"f2.bmp", "f5.bmp", "f7.bmp"}));
        // Each is deselected when its turn comes; the later ones still wait, selected.
        QCOMPARE(w.selection, (QStringList{".....x.x..", ".......x..", ".........."}));
        checkRestored();
    }

    void focusMovedStopsBeforeTheNextFile()
    {
        bitmaps({"a.bmp", "b.bmp", "c.bmp", "d.bmp"});
        start();
        select({0, 1, 2, 3});
        ShowWatcher w(form);
        w.when(QStringLiteral("b.bmp"), [this] { form->file1->setFocus(); });
        runShow();
        QCOMPARE(w.shown, (QStringList{"a.bmp", "b.bmp"}));
        QVERIFY(form->file1->isSelected(2) && form->file1->isSelected(3));  // not reached
        checkRestored();
    }

    void badPictureEndsTheShow()
    {
        bitmaps({"1.bmp", "4.bmp"});
        env->touch(QStringLiteral("2.txt"), "words, not a picture");
        env->touch(QStringLiteral("3.bmp"), "BM but nothing more");
        start();
        select({0, 1, 2, 3});
        ShowWatcher w(form);
        runShow();
        // The text file is no bad picture; the show ends on 3.bmp without waiting after it.
        QCOMPARE(w.shown, (QStringList{"1.bmp", "2.txt"}));
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].title, QStringLiteral("Bad Picture"));
        QCOMPARE(dialogs->boxes[0].text, QStringLiteral("Bad Picture File!"));
        QCOMPARE(panel("ptype"), QStringLiteral("*BAD*"));
        QCOMPARE(panel("pwidth"), QStringLiteral("***"));
        QCOMPARE(panel("pheight"), QStringLiteral("***"));
        QCOMPARE(panel("fname1"), QStringLiteral("3.bmp"));
        QVERIFY(form->openpic->isVisible() && form->openpic->picture().has_value());
        QVERIFY(form->file1->isSelected(3));
        checkRestored();
    }

    // A second "Auto" (button or menu) while a show runs leaves that show alone.
    void secondAutoDuringAShow()
    {
        bitmaps({"a.bmp", "b.bmp", "c.bmp"});
        start();
        select({0, 1, 2});
        ShowWatcher w(form);
        w.when(QStringLiteral("a.bmp"), [this] { form->autoBtn->click(); });
        w.when(QStringLiteral("b.bmp"), [this] { form->action(QStringLiteral("mnuFileauto"))->trigger(); });
        runShow();
        QCOMPARE(w.shown, (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
        checkRestored();
    }

    void folderChangeEndsTheShow()
    {
        bitmaps({"a.bmp", "b.bmp", "c.bmp"});
        QDir(env->folder()).mkdir(QStringLiteral("sub"));
        start();
        select({0, 1, 2});
        ShowWatcher w(form);
        w.when(QStringLiteral("a.bmp"), [this] { form->file1->setPath(env->path(QStringLiteral("sub"))); });
        runShow();
        QCOMPARE(w.shown, QStringList{"a.bmp"});
        QCOMPARE(form->autoBtn->text(), QStringLiteral("Auto"));
    }

    void slideShowCommand()
    {
        bitmaps({"a.bmp", "b.bmp"});
        start();
        click(QStringLiteral("a.bmp"));
        form->activateWindow();
        ShowWatcher w(form);
        form->action(QStringLiteral("mnuOptionsSShow"))->trigger();
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].title, QStringLiteral("Slide Show"));
        QCOMPARE(dialogs->boxes[0].text, QStringLiteral("Click on the picture or text to stop.Ok to start."));
        QVERIFY(form->action(QStringLiteral("preview"))->isChecked());
        auto* tool = WindowRegistry::instance().existing(QStringLiteral("picformmdi"));
        auto* viewer = WindowRegistry::instance().existing(QStringLiteral("picform"));
        QVERIFY(tool && tool->isMaximized() && viewer && viewer->isVisible() && viewer->isMaximized());
        // The viewers take the focus on each picture; the show must still see all of them.
        QCOMPARE(w.shown, (QStringList{"a.bmp", "b.bmp"}));
        QCOMPARE(form->autoBtn->text(), QStringLiteral("Auto"));
    }

    // Each slide starts from a cleared viewer: a metafile that leaves most of its area
    // unpainted does not show the icons of the slide before through it. And the graphic
    // viewer, not the text viewer made beside it, is the child in front from the start.
    void slideShowStartsEachSlideClean()
    {
        env->touch(QStringLiteral("a.ico"), makeIco({icoImage(solidImage(32, 32, 0xFF0000), 24)}));
        QByteArray recs;
        recs += wmfRecord(0x020B, {0, 0});                  // SETWINDOWORG
        recs += wmfRecord(0x020C, {1440, 1440});            // SETWINDOWEXT
        recs += wmfRecord(0x02FC, {0, 0x0000, 0x00FF, 0});  // CREATEBRUSHINDIRECT solid blue
        recs += wmfRecord(0x012D, {0});
        recs += wmfRecord(0x02FA, {5, 0, 0, 0, 0});  // CREATEPENINDIRECT null pen
        recs += wmfRecord(0x012D, {1});
        recs += wmfRecord(0x041B, {1440, 1440, 720, 720});  // the lower right quarter only
        env->touch(QStringLiteral("b.wmf"), makeWmf(recs, 1440, 1440, 2));

        // Notes which viewer is in front when the show's message box comes up.
        struct Recording : ScriptedDialogs {
            QString frontAtBox;
            MsgResult messageBox(const MessageBoxCall& call) override
            {
                auto* tool = WindowRegistry::instance().existing<ToolWindow>(QStringLiteral("picformmdi"));
                if (tool && tool->area()->activeSubWindow())
                    frontAtBox = tool->area()->activeSubWindow()->objectName();
                return ScriptedDialogs::messageBox(call);
            }
        };
        dialogs.reset();
        auto* recording = new Recording;
        dialogs.reset(recording);
        start();
        click(QStringLiteral("a.ico"));
        form->activateWindow();
        auto front = [] {
            auto* tool = WindowRegistry::instance().existing<ToolWindow>(QStringLiteral("picformmdi"));
            return tool && tool->area()->activeSubWindow() ? tool->area()->activeSubWindow()->objectName() : QString();
        };
        QString frontOnIcons, frontOnMetafile;
        QImage canvasOnIcons, canvasOnMetafile;
        auto canvas = [] {
            auto* viewer = WindowRegistry::instance().existing<GraphicViewer>(QStringLiteral("picform"));
            return viewer ? viewer->widget()->grab().toImage() : QImage();
        };
        ShowWatcher w(form);
        w.when(QStringLiteral("a.ico"), [&] {
            frontOnIcons = front();
            canvasOnIcons = canvas();
        });
        w.when(QStringLiteral("b.wmf"), [&] {
            frontOnMetafile = front();
            canvasOnMetafile = canvas();
        });
        form->action(QStringLiteral("mnuOptionsSShow"))->trigger();
        QCOMPARE(w.shown, (QStringList{"a.ico", "b.wmf"}));
        QCOMPARE(recording->frontAtBox, QStringLiteral("picform"));
        QCOMPARE(frontOnIcons, QStringLiteral("picform"));
        QCOMPARE(frontOnMetafile, QStringLiteral("picform"));
        // The icon slide drew the icon in the first cell; the metafile slide shows white
        // there and its own blue in its lower right quarter.
        QVERIFY(!canvasOnIcons.isNull() && !canvasOnMetafile.isNull());
        QCOMPARE(canvasOnIcons.pixel(10, 10) & 0xFFFFFF, 0xFF0000u);
        QCOMPARE(canvasOnMetafile.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
        const int dpr = qRound(canvasOnMetafile.devicePixelRatio());
        QCOMPARE(canvasOnMetafile.pixel(80 * dpr, 80 * dpr) & 0xFFFFFF, 0x0000FFu);
    }

    // Closing a window mid-show: the show ends or goes on, and nothing is used after it is gone.
    void closeWindowMidShow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("ends");
        QTest::newRow("main window") << "Form1" << true;
        QTest::newRow("tool window") << "picformmdi" << false;
        QTest::newRow("graphic viewer") << "picform" << false;
    }
    void closeWindowMidShow()
    {
        QFETCH(QString, window);
        QFETCH(bool, ends);
        bitmaps({"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp", "f.bmp"});
        start();
        click(QStringLiteral("a.bmp"));
        form->action(QStringLiteral("preview"))->trigger();  // the viewers follow the show
        select({0, 1, 2, 3, 4, 5});
        // A viewer clicked during the show moves the focus to the file list; here the
        // window is closed without a click, so the show may go on.
        ShowWatcher w(form);
        w.when(QStringLiteral("b.bmp"), [window] {
            if (QWidget* w = WindowRegistry::instance().existing(window))
                w->close();
        });
        runShow();
        if (ends) {
            QCOMPARE(w.shown, (QStringList{"a.bmp", "b.bmp"}));  // ended in b's wait, not after it
            QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), 30000);
        } else {
            QCOMPARE(w.shown.size(), 6);
            QCOMPARE(form->autoBtn->text(), QStringLiteral("Auto"));
        }
    }

    void aviPlaysWhenPicked()
    {
        anAvi(QStringLiteral("anim.avi"));
        start();
        click(QStringLiteral("anim.avi"));
        QCOMPARE(panel("ptype"), QStringLiteral("AVI"));
        QVERIFY(avi()->isVisible() && avi()->isPlaying());
        QVERIFY(form->autoBtn->isHidden());
        // A square of the preview area's side, with "Auto"'s row given to it.
        const PreviewArea area = form->previewArea();
        const double p = screenMetrics().twipsPerPixel();
        QVERIFY(std::abs(avi()->width() - (std::min(area.wa, area.ha + form->autoBtn->height() * p)) / p) <= 1);
        QCOMPARE(avi()->width(), avi()->height());
        QTRY_VERIFY(avi()->frameIndex() > 0);  // frames come on the timer
        emit avi()->clicked();
        QVERIFY(!avi()->isPlaying());
        emit avi()->doubleClicked();
        QVERIFY(avi()->isPlaying());
        // The next pick hides and stops it.
        bitmaps({"z.bmp"});
        click(QStringLiteral("z.bmp"));
        QVERIFY(avi()->isHidden() && !avi()->isPlaying());
        QCOMPARE(dialogs->boxes.size(), 0);
    }
    // The mouse as the window system delivers it: a click stops the animation, a
    // double-click (press, release, press, release, the second press turned into a
    // double-click) plays it again and leaves it playing.
    void aviMouseClickStopsAndDoubleClickPlays()
    {
        anAvi(QStringLiteral("anim.avi"));
        start();
        click(QStringLiteral("anim.avi"));
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(avi()->isPlaying());
        QWindow* window = form->windowHandle();
        const QPoint middle = avi()->mapTo(form, avi()->rect().center());
        QTest::mouseClick(window, Qt::LeftButton, {}, middle);
        QVERIFY(!avi()->isPlaying());
        QTest::mouseDClick(window, Qt::LeftButton, {}, middle);
        QVERIFY(avi()->isPlaying());
        const int before = avi()->frameIndex();
        QTRY_VERIFY(avi()->frameIndex() != before);  // its timer is really running
        QTest::mouseClick(window, Qt::LeftButton, {}, middle);
        QVERIFY(!avi()->isPlaying());
    }
    void aviInAShowIsShownNotPlayed()
    {
        bitmaps({"a.bmp"});
        anAvi(QStringLiteral("b.avi"));
        start();
        select({0, 1});
        runShow();
        QVERIFY(avi()->isVisible() && !avi()->isPlaying());
        QCOMPARE(avi()->frameIndex(), 0);
        QVERIFY(form->autoBtn->isVisible());
        QCOMPARE(panel("ptype"), QStringLiteral("AVI"));
        QCOMPARE(dialogs->boxes.size(), 0);
    }

    void aviThatDoesNotOpen()
    {
        env->touch(QStringLiteral("broken.avi"), "RIFF....AVI LIST but nothing after");
        start();
        click(QStringLiteral("broken.avi"));
        QVERIFY(avi()->isHidden());
        QCOMPARE(panel("ptype"), QStringLiteral("Other"));
        QVERIFY(form->text3->isVisible());
        QCOMPARE(dialogs->boxes.size(), 0);
    }

    void closeMainWindowWhileAviPlays()
    {
        anAvi(QStringLiteral("anim.avi"));
        start();
        click(QStringLiteral("anim.avi"));
        QVERIFY(avi()->isPlaying());
        QTRY_VERIFY(avi()->frameIndex() > 0);  // its timer is running
        form->close();
        QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), 30000);
        QTest::qWait(300);  // no timer of the player may fire into the gone window
    }

    // Stepping from caption "1": each press shows the next frame; past the last, frame 1 and "Go!".
    void stepAnimatedCursor()
    {
        aniOfThreeFrames();
        start();
        click(QStringLiteral("walk.ani"));
        QVERIFY(form->gobtn->isVisible());
        QCOMPARE(frameOnView(), 1);
        form->gobtn->setText(QStringLiteral("1"));
        const struct {
            const char* caption;
            const char* pwidth;
            int frame;
            const char* tip;
        } steps[] = {{"2", "2", 2, "Next frame"}, {"3", "3", 3, "Next frame"}, {"Go!", "1", 1, "Play ANI"}};
        for (const auto& s : steps) {
            form->gobtn->click();
            QCOMPARE(form->gobtn->text(), QString::fromLatin1(s.caption));
            QCOMPARE(panel("pwidth"), QString::fromLatin1(s.pwidth));
            QCOMPARE(frameOnView(), s.frame);
            QCOMPARE(form->gobtn->toolTip(), QString::fromLatin1(s.tip));
        }
        QCOMPARE(form->StatusBar1->panel(4)->toolTip(), QStringLiteral("Frame number"));
        QCOMPARE(liveIconHandles(), 0);
    }

    // "Go!" plays the frames after the one on view and ends on frame 1 in stepping state.
    void playAnimatedCursorToTheEnd()
    {
        aniOfThreeFrames();
        start();
        click(QStringLiteral("walk.ani"));
        QList<int> seen;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            const int f = frameOnView();
            if (seen.isEmpty() || seen.last() != f)
                seen << f;
        });
        look.start(5);
        form->gobtn->click();  // returns when the loop ends
        look.stop();
        QCOMPARE(form->gobtn->text(), QStringLiteral("1"));
        QCOMPARE(form->gobtn->toolTip(), QStringLiteral("Next frame"));
        QCOMPARE(panel("pwidth"), QStringLiteral("1"));
        QCOMPARE(frameOnView(), 1);
        QCOMPARE(seen, (QList<int>{1, 2, 3}));  // and frame 1 again at the end, checked above
        QCOMPARE(liveIconHandles(), 0);
    }

    void stopDuringPlayback()
    {
        aniOfThreeFrames();
        start();
        click(QStringLiteral("walk.ani"));
        FrameWatcher stop(form, 2, [this] { form->gobtn->click(); });
        form->gobtn->click();
        QVERIFY(stop.acted);
        QCOMPARE(form->gobtn->text(), QStringLiteral("2"));
        QCOMPARE(panel("pwidth"), QStringLiteral("2"));
        QCOMPARE(form->gobtn->toolTip(), QStringLiteral("Next frame"));
    }

    void closeWindowMidAnimation_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("main window") << "Form1";
        QTest::newRow("tool window") << "picformmdi";
    }
    void closeWindowMidAnimation()
    {
        QFETCH(QString, window);
        aniOfThreeFrames();
        start();
        click(QStringLiteral("walk.ani"));
        form->action(QStringLiteral("preview"))->trigger();
        // A long cursor keeps the loop busy until the close.
        std::vector<QByteArray> frames(40, makeIco({icoImage(solidImage(32, 32, 0xFF0000), 24)}, true));
        env->touch(QStringLiteral("walk.ani"), makeAni(frames));
        FrameWatcher closer(form, 3, [window] {
            if (QWidget* w = WindowRegistry::instance().existing(window))
                w->close();
        });
        form->gobtn->click();
        QVERIFY(closer.acted);
        if (window == u"Form1") {
            QVERIFY2(!closer.movedOn, "the animation went on after its window closed");
            QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), 30000);
        } else {
            QCOMPARE(form->gobtn->text(), QStringLiteral("1"));  // played to the end
        }
        QCOMPARE(liveIconHandles(), 0);
    }
};

QTEST_MAIN(TestSlideShow)
#include "tst_slideshow.moc"
