// SPDX-License-Identifier: GPL-3.0-or-later
#include "richtextbox.h"

#include "apperror.h"
#include "nativenames.h"
#include "posixfile.h"
#include "rtfreader.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QTextDocument>
#include <QTimer>
#include <QTextEdit>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

namespace {
constexpr qsizetype kFirstSlice = 256 * 1024;  // small files are read whole at once
constexpr qsizetype kNextSlice = 96 * 1024;    // about a frame's worth of work each
}  // namespace

QByteArray readWholeFile(const QString& path)
{
    // Opened without waiting (a FIFO would hold the open until a writer came), then taken only
    // when it is a regular file: a device or pipe would never end or block the window.
    // Of the reasons a name does not open, only a missing file and a refusal are told apart.
    RegularFile file = openRegularNonBlocking(nativeName(path).constData());
    if (file.error) {
        const bool told = !file.opened && (file.error == err::FileNotFound || file.error == err::PermissionDenied);
        throw AppError(told ? file.error : err::PathFileAccess);
    }
    QFile f;
    if (!f.open(file.file.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw AppError(err::PathFileAccess);
    file.file.release();  // the QFile closes it now
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw AppError(err::DeviceIO);
    return bytes;
}

RichTextBox::RichTextBox(QWidget* parent)
    : QWidget(parent), stack_(new QStackedLayout(this)), rich_(new QTextEdit(this)), plain_(new QPlainTextEdit(this))
{
    rich_->setReadOnly(true);
    plain_->setReadOnly(true);
    plain_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    rich_->setObjectName(objectName() + QStringLiteral(".rich"));
    stack_->addWidget(rich_);
    stack_->addWidget(plain_);
    stack_->setCurrentWidget(rich_);
}

RichTextBox::~RichTextBox() = default;

void RichTextBox::loadFile(const QString& path)
{
    const QByteArray bytes = readWholeFile(path);
    loader_.reset();
    rtf_ = looksLikeRtf(bytes);
    if (rtf_) {
        // The first part is read before the document is shown, apart from the view; a large
        // document then goes on loading between events, so the window never stalls on it.
        auto* doc = new QTextDocument(rich_);
        doc->setDefaultFont(rich_->font());
        loader_ = std::make_unique<RtfLoader>(bytes, doc);
        const bool done = loader_->advance(kFirstSlice);
        rich_->setDocument(doc);  // the previous document, if it was ours, goes with it
        rich_->moveCursor(QTextCursor::Start);
        if (done)
            loader_.reset();
        else
            QTimer::singleShot(0, this, &RichTextBox::continueLoading);
        stack_->setCurrentWidget(rich_);
    } else {
        plain_->setFont(rich_->font());
        plain_->setPlainText(plainTextForDisplay(bytes));
        plain_->moveCursor(QTextCursor::Start);
        stack_->setCurrentWidget(plain_);
    }
}

void RichTextBox::continueLoading()
{
    if (!loader_)
        return;  // replaced by another file or a message meanwhile
    if (loader_->advance(kNextSlice))
        loader_.reset();
    else
        QTimer::singleShot(0, this, &RichTextBox::continueLoading);
}

void RichTextBox::setText(const QString& text)
{
    loader_.reset();
    rtf_ = false;
    rich_->setPlainText(text);
    rich_->selectAll();
    rich_->setCurrentFont(rich_->font());
    rich_->moveCursor(QTextCursor::Start);
    stack_->setCurrentWidget(rich_);
}

QString RichTextBox::text() const
{
    return stack_->currentWidget() == plain_ ? plain_->toPlainText() : rich_->toPlainText();
}

void RichTextBox::setBoxFont(bool bold, int points)
{
    QFont f = font();
    f.setBold(bold);
    f.setPointSize(points);
    rich_->setFont(f);
    plain_->setFont(f);
    rich_->document()->setDefaultFont(f);
}

}  // namespace fern
