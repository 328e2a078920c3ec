// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Loops that run inside an event handler (the slide show, the cursor animation) let other
// handlers run between their steps. Anything may happen meanwhile: a window closes, the
// folder changes, the program quits. Two helpers keep such loops safe:
//  - LoopHold: while one lives, the window the loop runs in is not destroyed when it closes;
//    its deletion waits until the last hold on it ends and then happens as soon as control
//    is back in the event loop. Other windows the loop reaches through the window registry
//    each time (viewers, the tool window) go as usual and are made anew when needed.
//  - processPendingEvents and waitQuietly, which a loop calls between its steps.

#include <QObject>
#include <QPointer>
#include <functional>

namespace fern {

class LoopHold {
public:
    explicit LoopHold(QObject* window);
    ~LoopHold();
    LoopHold(const LoopHold&) = delete;
    LoopHold& operator=(const LoopHold&) = delete;
    // True while a hold on window lives.
    static bool holds(const QObject* window);

private:
    QObject* key_;
};

// Runs every event that is pending now, user input included.
void processPendingEvents();

// Waits ms milliseconds. Repaints, timers and closing windows go on meanwhile, but user input
// waits for the next processPendingEvents, so a click during the wait takes effect at the
// loop's next step. Returns early as soon as stop() is true.
void waitQuietly(int ms, const std::function<bool()>& stop = {});

}  // namespace fern
