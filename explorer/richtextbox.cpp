#include "richtextbox.h"

#include "apperror.h"
#include "rtfreader.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QTextEdit>
#include <cerrno>

namespace fern {

QByteArray readWholeFile(const QString& path)
{
    QFileInfo info(path);
    if (!info.exists())
        throw AppError(err::FileNotFound);
    if (info.isDir() || !info.isFile())
        throw AppError(err::PathFileAccess);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(f.error() == QFileDevice::PermissionsError ? err::PermissionDenied : err::PathFileAccess);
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

void RichTextBox::loadFile(const QString& path)
{
    const QByteArray bytes = readWholeFile(path);
    rtf_ = looksLikeRtf(bytes);
    if (rtf_) {
        rich_->document()->setDefaultFont(rich_->font());
        readRtf(bytes, rich_->document());
        rich_->moveCursor(QTextCursor::Start);
        stack_->setCurrentWidget(rich_);
    } else {
        plain_->setFont(rich_->font());
        plain_->setPlainText(plainTextForDisplay(bytes));
        plain_->moveCursor(QTextCursor::Start);
        stack_->setCurrentWidget(plain_);
    }
}

void RichTextBox::setText(const QString& text)
{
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
