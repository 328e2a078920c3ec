// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test stand-ins for the dialog and program-start seams: they record every call with its
// exact texts and answer from a queue.

#include "dialogseam.h"
#include "programstarter.h"

#include <QList>
#include <QQueue>

namespace fern::test {

// Both classes install themselves as the process-wide seam when constructed and set it back to
// null, not to any earlier one, when destroyed, so one instance must outlive the code under test.
// ScriptedDialogs appends each call to a list and answers from a queue the test fills beforehand;
// an empty queue answers Ok for message boxes and no value for the other dialogs. RecordingStarter
// only records each program call.
class ScriptedDialogs : public DialogSeam {
public:
    ScriptedDialogs() { setDialogs(this); }
    ~ScriptedDialogs() override { setDialogs(nullptr); }

    MsgResult messageBox(const MessageBoxCall& call) override
    {
        boxes.append(call);
        return answers.isEmpty() ? MsgResult::Ok : answers.dequeue();
    }
    std::optional<QString> fileDialog(const FileDialogCall& call) override
    {
        fileCalls.append(call);
        return fileAnswers.isEmpty() ? std::nullopt : fileAnswers.dequeue();
    }
    // colorCalls and colorTitles grow together, so the same index in both describes one call.
    std::optional<QColor> colorDialog(const QColor& initial, const QString& title = QString()) override
    {
        colorCalls.append(initial);
        colorTitles.append(title);
        return colorAnswers.isEmpty() ? std::nullopt : colorAnswers.dequeue();
    }
    // Only the starting folder is recorded; the first argument is dropped.
    std::optional<QString> folderDialog(const QString&, const QString& initialDir) override
    {
        folderCalls.append(initialDir);
        return folderAnswers.isEmpty() ? std::nullopt : folderAnswers.dequeue();
    }

    QList<MessageBoxCall> boxes;
    QQueue<MsgResult> answers;
    QList<FileDialogCall> fileCalls;
    QQueue<std::optional<QString>> fileAnswers;
    QList<QColor> colorCalls;
    QList<QString> colorTitles;
    QQueue<std::optional<QColor>> colorAnswers;
    QList<QString> folderCalls;
    QQueue<std::optional<QString>> folderAnswers;
};

class RecordingStarter : public ProgramStarter {
public:
    RecordingStarter() { setProgramStarter(this); }
    ~RecordingStarter() override { setProgramStarter(nullptr); }
    void start(const ProgramCall& call) override { calls.append(call); }
    QList<ProgramCall> calls;
};

}  // namespace fern::test
