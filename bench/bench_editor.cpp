// SPDX-License-Identifier: GPL-3.0-or-later
// The icon editor's canvas: what one pointer move of a rubber band costs at "x8" (the band
// erased and drawn again, the readouts' state, the magnifier refreshed), against redrawing
// the whole canvas from the image once; and one fill of the whole image. A move must cost
// no more than one canvas redraw.

#include "canvassession.h"
#include "editorrules.h"
#include "imagemodel.h"

#include <benchmark/benchmark.h>

using namespace fern;
using namespace fern::editor;

namespace {
struct Editor {
    ImageModel model{0xFF00FF};
    EditState state;
    CanvasSession session{model, state};
    Surface magnifier{QSize(kMagnifier, kMagnifier)};
    Editor()
    {
        state.magsize = 8;  // "x8"
        session.tools.select(QStringLiteral("doline"), state);
        session.setLeftColour(0x000080);
        session.setRightColour(0xFFFFFF);
    }
    void moveTo(QPointF units)
    {
        session.move(units);
        magnify(magnifier, model.canvas, units, state.magsize);
    }
};
}  // namespace

static void BM_CanvasRedraw(benchmark::State& st)
{
    Editor e;
    for (auto _ : st) {
        e.model.redrawpic();
        benchmark::DoNotOptimize(e.model.canvas.image().constBits());
    }
}
BENCHMARK(BM_CanvasRedraw);

// One drag of the line band from the top-left cell to the bottom-right one, one move per
// cell along the diagonal: items are pointer moves.
static void BM_RubberBandMove(benchmark::State& st)
{
    Editor e;
    int64_t moves = 0;
    for (auto _ : st) {
        e.session.press(QPointF(0.75, 0.75), Qt::LeftButton, Qt::NoModifier);
        for (int i = 1; i < kImageSize; ++i) {
            e.moveTo(QPointF(i + 0.75, i + 0.75));
            ++moves;
        }
        st.PauseTiming();
        e.session.release(QPointF(31.75, 31.75), Qt::LeftButton);
        e.model.reset(0xFF00FF);
        st.ResumeTiming();
    }
    st.SetItemsProcessed(moves);
}
BENCHMARK(BM_RubberBandMove);

// The same for the pointer mark while hovering.
static void BM_HoverMove(benchmark::State& st)
{
    Editor e;
    e.session.move(QPointF(0.75, 0.75));
    int64_t moves = 0;
    for (auto _ : st) {
        for (int i = 1; i < kImageSize; ++i) {
            e.moveTo(QPointF(i + 0.75, (i * 7 % 32) + 0.75));
            ++moves;
        }
    }
    st.SetItemsProcessed(moves);
}
BENCHMARK(BM_HoverMove);

// A click of the fill tool on a blank image: the whole image is one region.
static void BM_FillWholeImage(benchmark::State& st)
{
    Editor e;
    e.session.tools.select(QStringLiteral("dofill"), e.state);
    bool blue = true;
    for (auto _ : st) {
        e.session.setLeftColour(blue ? 0x000080 : 0xFF00FF);
        e.session.press(QPointF(10.75, 10.75), Qt::LeftButton, Qt::NoModifier);
        e.session.release(QPointF(10.75, 10.75), Qt::LeftButton);
        blue = !blue;
    }
}
BENCHMARK(BM_FillWholeImage);

BENCHMARK_MAIN();
