// SPDX-License-Identifier: GPL-3.0-or-later
#include "svgfonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>

namespace fern {

namespace {

// The family Qt draws with for a name, through the font configuration's substitutions.
QString drawnFamily(const QString& name, QFont::StyleHint hint = QFont::AnyStyle)
{
    QFont font(name);
    font.setStyleHint(hint);
    return QFontInfo(font).family();
}

QString genericFamily(const QString& name)
{
    static const struct {
        const char* name;
        QFont::StyleHint hint;
    } generics[] = {{"sans-serif", QFont::SansSerif}, {"serif", QFont::Serif},     {"monospace", QFont::Monospace},
                    {"cursive", QFont::Cursive},       {"fantasy", QFont::Fantasy}, {"system-ui", QFont::SansSerif}};
    for (const auto& g : generics)
        if (name.compare(QLatin1String(g.name), Qt::CaseInsensitive) == 0)
            return drawnFamily(QString::fromLatin1(g.name), g.hint);
    return {};
}

QString unquoted(QString name)
{
    name.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&apos;"), QLatin1String("'"));
    name = name.trimmed();
    if (name.size() >= 2 && (name.front() == u'"' || name.front() == u'\'') && name.back() == name.front())
        name = name.mid(1, name.size() - 2).trimmed();
    return name;
}

}  // namespace

QString installedFamily(QStringView families)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return families.toString();
    for (const QStringView part : families.split(u',')) {
        const QString name = unquoted(part.toString());
        if (name.isEmpty())
            continue;
        if (const QString generic = genericFamily(name); !generic.isEmpty())
            return generic;
        if (QFontDatabase::hasFamily(name))
            return name;
        // What a name that is surely no font comes to: a name coming to anything else is
        // installed, or stood in for by a font the configuration chose for it. Asked only
        // here, for a name neither generic nor installed: a match that fails is slow.
        static const QString fallback = drawnFamily(QStringLiteral("fernscope-no-such-font"));
        if (const QString drawn = drawnFamily(name); drawn.compare(fallback, Qt::CaseInsensitive) != 0)
            return drawn;
    }
    return genericFamily(QStringLiteral("sans-serif"));
}

QByteArray withInstalledFamilies(const QByteArray& svg)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !svg.contains("font-family"))
        return svg;
    // An attribute's value in either quotes, or a CSS property's up to its end; quoted names
    // inside a property may hold commas and semicolons, but no markup.
    static const QRegularExpression value(
        QStringLiteral(R"re(font-family(?:\s*=\s*(?:"([^"<]*)"|'([^'<]*)')|\s*:\s*((?:"[^"<>=]*"|'[^'<>=]*'|[^;}<>"'])*)))re"));
    const QString text = QString::fromUtf8(svg);
    QString out;
    out.reserve(text.size());
    QHash<QString, QString> answered;
    qsizetype done = 0;
    for (auto it = value.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int group = m.capturedLength(1) ? 1 : m.capturedLength(2) ? 2 : 3;
        if (m.capturedLength(group) == 0)
            continue;
        // A drawing names the same few families over and over: each is looked up once, since
        // every look-up asks the font configuration to match.
        const QString named = m.captured(group);
        auto known = answered.constFind(named);
        if (known == answered.constEnd())
            known = answered.insert(named, installedFamily(named));
        QString family = *known;
        // A name that would need escaping where it stands is left as the drawing gave it.
        static const QRegularExpression needsEscaping(QStringLiteral("[&<>\"';{}]"));
        if (family.isEmpty() || family.contains(needsEscaping))
            continue;
        if (group == 3 && m.captured(3).endsWith(u' '))
            family += u' ';
        out += QStringView(text).mid(done, m.capturedStart(group) - done);
        out += family;
        done = m.capturedEnd(group);
    }
    if (done == 0)
        return svg;
    out += QStringView(text).mid(done);
    return out.toUtf8();
}

}  // namespace fern
