// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers the real Qt dialogs that the code under test opens, as a user at the keyboard and
// mouse would: each modal window that comes up is handed to the next step in order. With no
// step left, a window is closed with Escape and counted as unexpected, so that a test fails
// instead of hanging.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QQueue>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace fern::test {

class ModalAnswers : public QObject {
public:
    using Step = std::function<void(QWidget*)>;

    ModalAnswers()
    {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, this, [this] { look(); });
        poll_.start();
    }

    ModalAnswers& then(Step step)
    {
        steps_.enqueue(std::move(step));
        return *this;
    }

    // A message box: what it showed is recorded, then `key` is pressed on it.
    ModalAnswers& pressOnBox(int key)
    {
        return then([this, key](QWidget* w) {
            record(w);
            QTest::keyClick(w, Qt::Key(key));
        });
    }
    // A message box: what it showed is recorded, then its button is clicked with the mouse.
    ModalAnswers& clickOnBox(QMessageBox::StandardButton which)
    {
        return then([this, which](QWidget* w) {
            record(w);
            auto* box = qobject_cast<QMessageBox*>(w);
            QAbstractButton* b = box ? box->button(which) : nullptr;
            if (!b) {
                ++unexpected;
                QTest::keyClick(w, Qt::Key_Escape);
                return;
            }
            QTest::mouseClick(b, Qt::LeftButton);
        });
    }

    struct Shown {
        QString kind;  // the window's class: "QMessageBox", "QFileDialog", ...
        QString title, text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    QList<Shown> boxes;
    int unexpected = 0;
    bool done() const { return steps_.isEmpty(); }

private:
    void record(QWidget* w)
    {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            boxes.append({QString::fromLatin1(w->metaObject()->className()), box->windowTitle(), box->text(),
                          box->standardButtons(), box->icon()});
        else
            boxes.append({QString::fromLatin1(w->metaObject()->className()), w->windowTitle(), QString(), {},
                          QMessageBox::NoIcon});
    }
    void look()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        if (handled_ && handled_ == w) {
            // A step that did not close its window would leave the test waiting for ever.
            if (++stuck_ > 2000) {
                ++unexpected;
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
                else
                    w->close();
            }
            return;
        }
        handled_ = w;
        stuck_ = 0;
        if (steps_.isEmpty()) {
            ++unexpected;
            record(w);
            QTest::keyClick(w, Qt::Key_Escape);
            return;
        }
        steps_.dequeue()(w);
    }

    QTimer poll_;
    QQueue<Step> steps_;
    QPointer<QWidget> handled_;
    int stuck_ = 0;
};

}  // namespace fern::test
