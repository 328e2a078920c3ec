// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows metafiles, WMF (placeable and plain) and EMF, played by our own player onto a
// QPainter. The size comes from the header: a placeable WMF's bounding box and units per
// inch, a plain WMF's window extent at 96 DPI, an EMF's frame.

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace fern {

struct PlayBudget;

// The records a playing left out that may have drawn something, by kind in the order first
// met, each with its count: "EMF+ comments ignored", "unknown record 0x0052". Records that
// draw nothing (palettes, stretch modes, plain comments) are not counted.
struct PlayReport {
    std::vector<std::pair<QString, int>> skipped;
    void add(const QString& kind);
};

class Metafile {
public:
    enum class Format { Wmf, Emf };

    // nullopt when bytes are not a metafile this player reads.
    static std::optional<Metafile> parse(const QByteArray& bytes);

    Format format() const { return format_; }
    QSize himetric() const { return himetric_; }
    // Plays every record, mapping the picture's frame onto target. The bitmaps inside are
    // decoded no larger than they are drawn, and the playing spends budget (a playing's own
    // when none is given) on them and on the shapes it draws. report, when given, counts the
    // records left out.
    void play(QPainter& painter, const QRectF& target, PlayBudget* budget = nullptr,
              PlayReport* report = nullptr) const;

private:
    QByteArray bytes_;
    Format format_ = Format::Wmf;
    QSize himetric_;
    // WMF: where the records start and the placeable bounding box, if any.
    uint64_t recordsAt_ = 0;
    int objectCount_ = 0;  // WMF: the object table's size from the header
    std::optional<QRect> placeableBox_;
    // The logical rectangle that maps onto the target (WMF) or the frame in device units (EMF).
    QRectF frame_;
};

}  // namespace fern
