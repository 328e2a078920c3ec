// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builders of small picture, icon and executable files for the tests: every fixture is made
// by the test that uses it, byte by byte, so that each shows exactly the case it names.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

namespace fern::test {

// Little-endian appenders.
void put8(QByteArray& b, int v);
void put16(QByteArray& b, int v);
void put32(QByteArray& b, uint32_t v);

enum class DibForm { Info, Core, TopDown, Rle, Bitfields565, V5Alpha };

// A DIB (header, palette, pixels) of img at the given depth. Depths up to 8 use a palette
// of img's distinct colours (which must fit). withMask: icon layout (doubled height and an
// AND mask, set where maskOf is true); mask is the same size as img, nonzero = transparent.
QByteArray makeDib(const QImage& img, int bitCount, DibForm form = DibForm::Info, const QImage* mask = nullptr);
// A BMP file around a DIB.
QByteArray makeBmp(const QImage& img, int bitCount, DibForm form = DibForm::Info);

struct IcoImage {
    QByteArray data;  // a DIB with mask, or a PNG stream
    int width = 0, height = 0, bitCount = 0;
    int hotspotX = 0, hotspotY = 0;
};
// A DIB icon image of img at bitCount with the mask given (nullptr: nothing masked).
IcoImage icoImage(const QImage& img, int bitCount, const QImage* mask = nullptr);
IcoImage pngImage(const QImage& img);
QByteArray makeIco(const std::vector<IcoImage>& images, bool cursor = false);
// An animated cursor of frames (each an ICO/CUR file), with an optional sequence and rates.
QByteArray makeAni(const std::vector<QByteArray>& frames, const std::vector<int>& sequence = {},
                   const std::vector<int>& rates = {}, int declaredSteps = -1);

// Executables whose resources hold icon groups, each group a list of images.
using IconGroups = std::vector<std::vector<IcoImage>>;
QByteArray makePe(const IconGroups& groups, bool plus);
QByteArray makeNe(const IconGroups& groups);

// A GIF of img (at most 256 colours), since Qt reads GIF but cannot write it.
QByteArray makeGif(const QImage& img);

// One colour throughout.
QImage solidImage(int w, int h, QRgb c);
// Writes bytes to dir/name and returns the path.
QString writeFixture(const QString& dir, const QString& name, const QByteArray& bytes);

// A solid test image with a marker pixel in a corner so that orientation errors show.
QImage patternImage(int w, int h);

}  // namespace fern::test
