// SPDX-License-Identifier: GPL-3.0-or-later
#include "rgbageometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace fern {

// The scale is the smaller of the two ratios, so the longer side meets size and the other keeps
// the aspect: 300 x 200 at size 128 gives 0.4267, hence 128 x 85.33, rounded to 128 x 85.
PixelSize fittedSize(PixelSize natural, int size, bool enlarge)
{
    // This return comes before the check for empty sizes, so that check applies only when
    // enlarging or when a side exceeds size.
    if (!enlarge && natural.width <= size && natural.height <= size)
        return natural;
    // Keeps the divisions below away from zero.
    if (natural.width <= 0 || natural.height <= 0)
        return {1, 1};
    // Rounded, not cut: a drawing of 40 x 80 pixels comes as 1058 x 2117 HIMETRIC, whose
    // truncated fit would be 31 x 64 instead of 32 x 64.
    const double scale = std::min(double(size) / natural.width, double(size) / natural.height);
    // The clamp keeps each side between 1 and size: 1000 x 1 at size 64 scales the height to
    // 0.064, which rounds to 0 and is raised to 1.
    return {std::clamp(int(std::lround(natural.width * scale)), 1, size),
            std::clamp(int(std::lround(natural.height * scale)), 1, size)};
}

namespace {

// The source pixels output pixel i of out covers among `in`, with the share of each.
struct Span {
    // Index of the first source pixel the output pixel touches.
    int first = 0;
    // The share of each source pixel from first on; together they sum to about 1.
    std::vector<float> weights;
};

// Each output pixel covers step = in / out source pixels. For in 5 and out 2, step is 2.5: pixel 0
// covers [0, 2.5) with weights 0.4, 0.4, 0.2, and pixel 1 covers [2.5, 5) from first 2 with 0.2,
// 0.4, 0.4.
std::vector<Span> spans(int in, int out)
{
    std::vector<Span> result(static_cast<size_t>(out));
    const double step = double(in) / out;
    for (int i = 0; i < out; ++i) {
        // to is held at in, so rounding in (i + 1) * step cannot reach past the last source pixel.
        const double from = i * step, to = std::min<double>(in, (i + 1) * step);
        Span& s = result[size_t(i)];
        s.first = int(from);
        for (int k = s.first; k < in && k < to; ++k) {
            const double cover = std::min<double>(k + 1, to) - std::max<double>(k, from);
            // Dividing by step makes the span an average rather than a sum.
            s.weights.push_back(float(cover / step));
        }
    }
    return result;
}

// Separable: a horizontal pass over every source row into across, then a vertical pass over across
// into out.
RgbaImage areaScaled(const RgbaImage& source, int width, int height)
{
    const std::vector<Span> xs = spans(source.width(), width), ys = spans(source.height(), height);
    // Columns first, premultiplied: transparent pixels lend no colour.
    std::vector<float> across(size_t(width) * size_t(source.height()) * 4);
    for (int y = 0; y < source.height(); ++y) {
        const uint32_t* line = source.line(y);
        float* o = &across[size_t(y) * size_t(width) * 4];
        for (int x = 0; x < width; ++x, o += 4) {
            const Span& s = xs[size_t(x)];
            float r = 0, g = 0, b = 0, a = 0;
            for (size_t k = 0; k < s.weights.size(); ++k) {
                const uint32_t p = line[size_t(s.first) + k];
                // The weight carries alpha, so the colour sums are premultiplied.
                const float w = s.weights[k] * float(alphaOf(p));
                r += w * float(redOf(p));
                g += w * float(greenOf(p));
                b += w * float(blueOf(p));
                a += w;
            }
            o[0] = r, o[1] = g, o[2] = b, o[3] = a;
        }
    }
    // Allocated only after the horizontal pass; a null out is returned as it is.
    RgbaImage out(width, height);
    if (out.isNull())
        return out;
    for (int y = 0; y < height; ++y) {
        const Span& s = ys[size_t(y)];
        uint32_t* line = out.line(y);
        for (int x = 0; x < width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            // Combining rows of across with the vertical weights leaves a as the area-averaged
            // alpha, 0 to 255.
            for (size_t k = 0; k < s.weights.size(); ++k) {
                const float* p = &across[(size_t(s.first + int(k)) * size_t(width) + size_t(x)) * 4];
                const float w = s.weights[k];
                r += w * p[0], g += w * p[1], b += w * p[2], a += w * p[3];
            }
            const int alpha = std::clamp(int(std::lround(a)), 0, 255);
            // A result that rounds to no alpha becomes transparent black, and the division by a
            // below is skipped.
            if (alpha == 0) {
                line[x] = 0;
                continue;
            }
            // Dividing by a undoes the premultiplication: an opaque red pixel averaged half and
            // half with a clear one gives r = 0.5 * 255 * 255 and a = 127.5, so red 255 at alpha
            // 128.
            auto channel = [a](float v) { return std::clamp(int(std::lround(v / a)), 0, 255); };
            line[x] = argb(channel(r), channel(g), channel(b), alpha);
        }
    }
    return out;
}

// Interpolated at each output pixel's centre between the four source pixels around it,
// premultiplied; edges repeat the outermost pixels.
RgbaImage bilinearScaled(const RgbaImage& source, int width, int height)
{
    RgbaImage out(width, height);
    if (out.isNull())
        return out;
    struct Tap {
        int first, second;
        float weight;  // of the second
    };
    auto taps = [](int in, int count) {
        std::vector<Tap> t(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // The output pixel's centre mapped into source coordinates, measured from source pixel
            // centres. For in 4 and count 3, pixel 0 gives 0.167 (pixels 0 and 1, weight 0.167)
            // and pixel 2 gives 2.833 (pixels 2 and 3, weight 0.833).
            const double at = (i + 0.5) * in / count - 0.5;
            const int first = std::clamp(int(std::floor(at)), 0, in - 1);
            // Before the first source centre (at <= 0, as when enlarging 2 to 4 gives -0.25) the
            // weight is 0. At the far end second is held at in - 1, so both taps read the same
            // edge pixel.
            t[size_t(i)] = {first, std::min(first + 1, in - 1), at <= 0 ? 0.0f : float(at - std::floor(at))};
        }
        return t;
    };
    const std::vector<Tap> xs = taps(source.width(), width), ys = taps(source.height(), height);
    auto premultiplied = [](uint32_t p, float w, float* sum) {
        const float a = float(alphaOf(p)) * w;
        sum[0] += a * float(redOf(p)), sum[1] += a * float(greenOf(p)), sum[2] += a * float(blueOf(p)), sum[3] += a;
    };
    for (int y = 0; y < height; ++y) {
        const Tap& ty = ys[size_t(y)];
        const uint32_t *top = source.line(ty.first), *bottom = source.line(ty.second);
        uint32_t* line = out.line(y);
        for (int x = 0; x < width; ++x) {
            const Tap& tx = xs[size_t(x)];
            float sum[4] = {0, 0, 0, 0};
            // The four weights sum to 1, so sum[3] is the interpolated alpha.
            premultiplied(top[tx.first], (1 - tx.weight) * (1 - ty.weight), sum);
            premultiplied(top[tx.second], tx.weight * (1 - ty.weight), sum);
            premultiplied(bottom[tx.first], (1 - tx.weight) * ty.weight, sum);
            premultiplied(bottom[tx.second], tx.weight * ty.weight, sum);
            const int alpha = std::clamp(int(std::lround(sum[3])), 0, 255);
            if (alpha == 0) {
                line[x] = 0;
                continue;
            }
            auto channel = [&sum](int k) { return std::clamp(int(std::lround(sum[k] / sum[3])), 0, 255); };
            line[x] = argb(channel(0), channel(1), channel(2), alpha);
        }
    }
    return out;
}

}  // namespace

RgbaImage smoothScaled(const RgbaImage& source, int width, int height)
{
    // A null source or an empty target gives a null image.
    if (source.isNull() || width <= 0 || height <= 0)
        return {};
    // Area averaging applies only when a side shrinks below half. 100 x 100 to 40 x 60 takes it
    // (80 < 100), while 50 x 50 (100 is not below 100) and 60 x 60 interpolate.
    if (width * 2 < source.width() || height * 2 < source.height())
        return areaScaled(source, width, height);
    return bilinearScaled(source, width, height);
}

RgbaImage turnedUpright(const RgbaImage& stored, int orientation)
{
    // Orientation 1 and values outside 2 to 8 leave the pixels as stored.
    if (orientation < 2 || orientation > 8 || stored.isNull())
        return stored;
    const int w = stored.width(), h = stored.height();
    // Orientations 5 to 8 turn by a quarter, swapping width and height.
    const bool swap = orientation >= 5;
    RgbaImage out(swap ? h : w, swap ? w : h);
    if (out.isNull())
        return out;
    for (int y = 0; y < out.height(); ++y) {
        uint32_t* line = out.line(y);
        for (int x = 0; x < out.width(); ++x) {
            // The stored pixel that lands at (x, y) once turned.
            int sx = x, sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x, sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y, sy = x; break;
            // For a 4 x 3 stored image, out is 3 x 4 and out (0, 0) reads stored (0, 2): the
            // bottom-left pixel lands top-left, a quarter turn clockwise.
            case 6: sx = y, sy = h - 1 - x; break;
            case 7: sx = w - 1 - y, sy = h - 1 - x; break;
            case 8: sx = w - 1 - y, sy = x; break;
            }
            line[x] = stored.pixel(sx, sy);
        }
    }
    return out;
}

}  // namespace fern
