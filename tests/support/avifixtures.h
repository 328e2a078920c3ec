// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// AVI files made at test time with FFmpeg's own command-line tool: one solid-coloured frame
// per colour, at the given frame rate and codec.

#include <QColor>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

namespace fern::test {

inline bool ffmpegAvailable()
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-version")});
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

// Writes path, one frame per colour; false when ffmpeg failed. Codecs: "rawvideo"
// (uncompressed), "msvideo1", "cinepak", "mjpeg", ...
inline bool makeAvi(const QString& path, const QList<QColor>& colours, const QString& codec, int fps = 5,
                    QSize size = QSize(32, 24))
{
    // Each channel picks its value by the frame number N.
    auto channel = [&](int (QColor::*part)() const) {
        QString e = QStringLiteral("0");
        for (qsizetype i = colours.size() - 1; i >= 0; --i)
            e = QStringLiteral("if(eq(N,%1),%2,%3)").arg(i).arg((colours[i].*part)()).arg(e);
        return e;
    };
    const QString source = QStringLiteral("nullsrc=s=%1x%2:r=%3,format=rgb24,geq=r='%4':g='%5':b='%6'")
                               .arg(size.width())
                               .arg(size.height())
                               .arg(fps)
                               .arg(channel(&QColor::red), channel(&QColor::green), channel(&QColor::blue));
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                     QStringLiteral("-frames:v"), QString::number(colours.size()), QStringLiteral("-c:v"), codec};
    if (codec == u"rawvideo")
        args << QStringLiteral("-pix_fmt") << QStringLiteral("bgr24");
    if (codec == u"mjpeg")
        args << QStringLiteral("-pix_fmt") << QStringLiteral("yuvj420p");
    args << path;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace fern::test
