// SPDX-License-Identifier: GPL-3.0-or-later
// Animated pictures in the main window's preview: they play with their own delays (the
// delays the frame timer is given are checked, never the clock), stop on "Stop", step with
// frame numbers in `pwidth`, end quietly on a damaged frame, and a picture of thousands of
// frames is shown with the memory of one.

#include "faults.h"
#include "gifwriter.h"
#include "imagebox.h"
#include "mainwindowsession.h"

#include <QTimer>

using namespace fern;
using namespace fern::test;

namespace {
// What a pass of 2,000 frames may add over a small animation. AddressSanitizer holds freed
// memory in its quarantine (256 MB) before reuse, so there only a runaway shows: all the
// frames at once would be 2 GB.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kExtraMegabytes = 1024;
#else
constexpr long kExtraMegabytes = 64;
#endif

const QVector<QRgb> kColours = {qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};

QByteArray threeFrames(std::optional<int> loops)
{
    std::vector<GifFrame> frames;
    const int delaysCs[] = {5, 10, 0};
    for (int i = 0; i < 3; ++i)
        frames.push_back(solidGifFrame(QRect(0, 0, 20, 16), i, delaysCs[i]));
    return makeGif(QSize(20, 16), kColours, frames, loops);
}

// count frames of 500 x 500: the first fills the screen, each later one repaints a 40 x 40
// patch that walks across it, the way real animations store their changes.
QByteArray manyFrames(int count)
{
    std::vector<GifFrame> frames;
    frames.push_back(solidGifFrame(QRect(0, 0, 500, 500), 0, 0));
    for (int i = 1; i < count; ++i)
        frames.push_back(solidGifFrame(QRect((i * 37) % 460, (i * 53) % 460, 40, 40), i % 4, 0));
    return makeGif(QSize(500, 500), kColours, frames, 0);
}

}  // namespace

class TestMovingPicture : public QObject, public MainWindowSession {
    Q_OBJECT

    // The frame on view by its colour (1 to 3), 0 for anything else.
    int frameOnView() const
    {
        const auto& p = form->openpic->picture();
        if (!p)
            return 0;
        const QRgb c = p->bitmap().pixel(p->bitmap().width() / 2, p->bitmap().height() / 2) & 0xFFFFFF;
        for (int i = 0; i < 3; ++i)
            if (c == (kColours[i] & 0xFFFFFF))
                return i + 1;
        return 0;
    }
    // The next frame comes due now, without waiting for the clock.
    void frameDue()
    {
        QTimer* t = form->frameTimer();
        QVERIFY(t);
        t->stop();
        QVERIFY(QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection));
    }
    QTimer* timer() const { return form->frameTimer(); }

private slots:
    void init() { beginSession(); }
    void cleanup() { endSession(); }

    // Plays at once in file order, each frame scheduled for its own delay (0 as 20 ms),
    // looping for ever as the file asks, until "Stop".
    void playsWithItsDelaysAndStopsOnStop()
    {
        env->touch(QStringLiteral("spin.gif"), threeFrames(0));
        start();
        click(QStringLiteral("spin.gif"));
        QVERIFY(form->openpic->isVisible());
        QVERIFY(form->gobtn->isVisible());
        QCOMPARE(form->gobtn->text(), QStringLiteral("Stop"));
        QCOMPARE(form->gobtn->toolTip(), QStringLiteral("Stop ANI"));
        QCOMPARE(panel("ptype"), QStringLiteral("BitMap"));
        const QString width = panel("pwidth");  // playing by itself keeps the picture's size
        QVERIFY(width.toInt() >= 19);
        // "Go!" sits where "Auto" began; "Auto" and "Make Icon" keep their row beside it.
        QCOMPARE(form->gobtn->x() + form->gobtn->width(), form->autoBtn->x());
        QVERIFY(form->autoBtn->isVisible());
        QVERIFY(form->autoBtn->x() + form->autoBtn->width() <= form->MakeIcon->x());

        const struct {
            int frame, delay;
        } expected[] = {{1, 50}, {2, 100}, {3, 20}, {1, 50}, {2, 100}};
        for (size_t i = 0; i < std::size(expected); ++i) {
            if (i > 0)
                frameDue();
            QCOMPARE(frameOnView(), expected[i].frame);
            QVERIFY(timer()->isActive());
            QCOMPARE(timer()->interval(), expected[i].delay);
            QCOMPARE(panel("pwidth"), width);
        }
        form->gobtn->click();  // "Stop"
        QVERIFY(!timer()->isActive());
        QCOMPARE(form->gobtn->text(), QStringLiteral("2"));  // the frame on view
        QCOMPARE(form->gobtn->toolTip(), QStringLiteral("Next Frame"));
        QCOMPARE(panel("pwidth"), QStringLiteral("2"));
        QCOMPARE(form->StatusBar1->panel(4)->toolTip(), QStringLiteral("Frame number"));
        QTest::qWait(150);  // longer than any delay: nothing moves once stopped
        QCOMPARE(frameOnView(), 2);
        QVERIFY(dialogs->boxes.isEmpty());
    }

    // Stepping: each press shows the next frame and its number; past the last, frame 1 and
    // "Go!"; "Go!" plays on with frame numbers in `pwidth`.
    void steppingShowsFrameNumbers()
    {
        env->touch(QStringLiteral("spin.gif"), threeFrames(0));
        start();
        click(QStringLiteral("spin.gif"));
        form->gobtn->click();  // "Stop" on frame 1
        QCOMPARE(form->gobtn->text(), QStringLiteral("1"));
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
            QVERIFY(!timer()->isActive());
        }
        form->gobtn->click();  // "Go!"
        QCOMPARE(form->gobtn->text(), QStringLiteral("Stop"));
        QCOMPARE(timer()->interval(), 50);
        frameDue();
        QCOMPARE(frameOnView(), 2);
        QCOMPARE(panel("pwidth"), QStringLiteral("2"));
        QCOMPARE(form->StatusBar1->panel(4)->toolTip(), QStringLiteral("Frame number"));
    }

    // A file without a loop extension plays once and rests on its last frame; "Go!" plays it
    // again from the first. Another pick stops it.
    void playsOnceWhenTheFileSaysSo()
    {
        env->touch(QStringLiteral("once.gif"), threeFrames(std::nullopt));
        env->touch(QStringLiteral("b.txt"), "text");
        start();
        click(QStringLiteral("once.gif"));
        frameDue();
        frameDue();
        QCOMPARE(frameOnView(), 3);
        frameDue();
        QCOMPARE(frameOnView(), 3);
        QVERIFY(!timer()->isActive());
        QCOMPARE(form->gobtn->text(), QStringLiteral("Go!"));
        QCOMPARE(form->gobtn->toolTip(), QStringLiteral("Play ANI"));
        form->gobtn->click();
        QCOMPARE(frameOnView(), 1);
        QCOMPARE(form->gobtn->text(), QStringLiteral("Stop"));
        QVERIFY(timer()->isActive());
        click(QStringLiteral("b.txt"));
        QVERIFY(!timer()->isActive());
        QVERIFY(form->gobtn->isHidden());
        QCOMPARE(form->gobtn->text(), QStringLiteral("Go!"));
    }

    // A still GIF is no animation: no "Go!", no timer.
    void aStillGifDoesNotPlay()
    {
        env->touch(QStringLiteral("still.gif"),
                   makeGif(QSize(8, 8), kColours, {solidGifFrame(QRect(0, 0, 8, 8), 1, 5)}, 0));
        start();
        click(QStringLiteral("still.gif"));
        QVERIFY(form->openpic->isVisible());
        QVERIFY(form->gobtn->isHidden());
        QVERIFY(!timer() || !timer()->isActive());
    }

    // Cut short in its last frame: the animation ends on frame 2, with no message box.
    void aTruncatedGifEndsOnItsLastGoodFrame()
    {
        QByteArray gif = threeFrames(0);
        gif.chop(5);
        env->touch(QStringLiteral("cut.gif"), gif);
        start();
        click(QStringLiteral("cut.gif"));
        QCOMPARE(form->gobtn->text(), QStringLiteral("Stop"));
        int due = 0;
        while (timer()->isActive() && due < 20) {
            frameDue();
            ++due;
        }
        QCOMPARE(due, 2);
        QCOMPARE(frameOnView(), 2);
        QCOMPARE(form->gobtn->text(), QStringLiteral("Go!"));
        QVERIFY(form->openpic->isVisible());
        QVERIFY(dialogs->boxes.isEmpty());
    }

    // 2,000 frames of 500 x 500: opening and playing a whole pass takes what one frame takes
    // (a frame is 1 MB; all of them would be 2 GB). Measured in a child against a child that
    // previews a small animation.
    void thousandsOfFramesStayUnderTheBound()
    {
        constexpr int kFrames = 2000;
        env->touch(QStringLiteral("long.gif"), manyFrames(kFrames));
        env->touch(QStringLiteral("short.gif"), threeFrames(0));
        auto previewIn = [this](const QString& name, int frames) {
            return runInChild([this, name, frames] {
                start();
                click(name);
                if (!timer() || !timer()->isActive())
                    return 2;
                for (int i = 1; i < frames; ++i) {
                    timer()->stop();
                    QMetaObject::invokeMethod(timer(), "timeout", Qt::DirectConnection);
                    if (!timer()->isActive())
                        return 3;
                }
                return 0;
            });
        };
        const ChildOutcome base = previewIn(QStringLiteral("short.gif"), 3);
        const ChildOutcome run = previewIn(QStringLiteral("long.gif"), kFrames);
        QCOMPARE(base.exitCode, 0);
        QCOMPARE(run.exitCode, 0);
        const long extraMb = run.peakMb - base.peakMb;
        QVERIFY2(extraMb < kExtraMegabytes, qPrintable(QStringLiteral("%1 MB over a small animation (%2 MB at the peak)")
                                              .arg(extraMb)
                                              .arg(run.peakMb)));
    }
};

QTEST_MAIN(TestMovingPicture)
#include "tst_movingpicture.moc"
