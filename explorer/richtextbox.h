// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rich-text box of the previews (`text3`, `RTFBox1`): an RTF file shows formatted, any
// other file as plain text. Plain text goes to a plain-text view, which lays out only what
// is on screen, so that a file at the 5 MB preview limit loads without a pause.

#include <QWidget>
#include <memory>

class QPlainTextEdit;
class QStackedLayout;
class QTextEdit;

namespace fern {
class RtfLoader;
}

namespace fern {

class RichTextBox : public QWidget {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);
    ~RichTextBox() override;

    // Loads the whole file. Throws AppError when it cannot be read.
    void loadFile(const QString& path);
    // A message or copied text, shown in the box's own font.
    void setText(const QString& text);
    QString text() const;
    void setBoxFont(bool bold, int points);
    bool showsRtf() const { return rtf_; }
    // True while a large RTF document is still being read in the background.
    bool isLoading() const { return loader_ != nullptr; }
    QTextEdit* richView() const { return rich_; }
    QPlainTextEdit* plainView() const { return plain_; }

private:
    void continueLoading();

    QStackedLayout* stack_;
    std::unique_ptr<RtfLoader> loader_;
    QTextEdit* rich_;
    QPlainTextEdit* plain_;
    bool rtf_ = false;
};

// Reads a whole file's bytes. Throws AppError for a file that cannot be opened or read.
QByteArray readWholeFile(const QString& path);

}  // namespace fern
