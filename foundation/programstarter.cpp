#include "programstarter.h"

#include "apperror.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace fern {

namespace {
ProgramStarter* installed = nullptr;
}

bool isStockProgramName(const QString& program)
{
    QString name = program.toLower();
    if (name.endsWith(QStringLiteral(".exe")))
        name.chop(4);
    static const QStringList stock = {QStringLiteral("notepad"), QStringLiteral("write"),   QStringLiteral("wordpad"),
                                      QStringLiteral("mspaint"), QStringLiteral("pbrush"), QStringLiteral("paint")};
    return stock.contains(name);
}

ProgramStarter& programStarter()
{
    static ProcessStarter production;
    return installed ? *installed : production;
}

void setProgramStarter(ProgramStarter* starter) { installed = starter; }

QStringList splitCommandLine(const QString& entry)
{
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (qsizetype i = 0; i < entry.size(); ++i) {
        QChar c = entry[i];
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            } else if (c == u'\\' && quote == u'"' && i + 1 < entry.size() &&
                       (entry[i + 1] == u'"' || entry[i + 1] == u'\\')) {
                word += entry[++i];
            } else {
                word += c;
            }
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            inWord = true;
        } else if (c == u'\\' && i + 1 < entry.size()) {
            word += entry[++i];
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

void ProcessStarter::start(const ProgramCall& call)
{
    QString program = call.program;
    if (!program.contains(u'/')) {
        // "write" on the PATH is the terminal tool that messages other users, never an editor.
        const bool messagingTool = program.toLower() == u"write" || program.toLower() == u"write.exe";
        QString found = messagingTool ? QString() : QStandardPaths::findExecutable(program);
        if (found.isEmpty() && isStockProgramName(program) && !call.arguments.isEmpty()) {
            // The settings of a fresh install name the original desktop's own editors; here
            // the desktop's opener hands the file (always the last argument) to its editor.
            QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
            if (opener.isEmpty())
                throw AppError(err::FileNotFound);
            if (!QProcess::startDetached(opener, {call.arguments.back()}, call.workingDirectory))
                throw AppError(err::PathFileAccess);
            return;
        }
        if (found.isEmpty())
            throw AppError(err::FileNotFound);
        program = found;
    } else {
        QFileInfo info(program);
        if (!info.exists())
            throw AppError(err::FileNotFound);
        if (!info.isFile() || !info.isExecutable())
            throw AppError(err::PermissionDenied);
    }
    if (!QProcess::startDetached(program, call.arguments, call.workingDirectory))
        throw AppError(err::PathFileAccess);
}

}  // namespace fern
