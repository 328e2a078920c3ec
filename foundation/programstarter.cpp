#include "programstarter.h"

#include "apperror.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace fern {

namespace {
ProgramStarter* installed = nullptr;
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
        QString found = QStandardPaths::findExecutable(program);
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
