#pragma once

#include "platform/ReaderHelper.h"
#include "session/TaskRunner.h"

#include <QImage>
#include <QString>

#include <chrono>

// Text recognition (tesseract, English) in the reading helper (see ReaderHelper). The
// recognition libraries start OpenMP threads that spin under load and cannot be limited
// once Qt is loaded, so they run in a process of their own, limited to one thread through
// its environment; a crash on a hostile image then ends that process only. The image goes
// in as PNG on its standard input, the text comes back on its standard output. Safe for
// concurrent use: each call starts its own process.
class TextRecognizer
{
public:
    // The default helper (ReaderHelper::defaultPath).
    TextRecognizer();
    explicit TextRecognizer(QString helperPath, std::chrono::milliseconds timeLimit = defaultTimeLimit);

    static constexpr std::chrono::milliseconds defaultTimeLimit{20000};
    static QString defaultHelperPath() { return ReaderHelper::defaultPath(); }
    const QString &helperPath() const { return m_helper.path(); }

    // The recognised lines in order, blank ones left out, joined by line feeds. Empty when
    // there is no text, the helper cannot start, fails, crashes, or runs longer than the
    // time limit; once `cancel` is set the helper is killed and the result is empty.
    QString recognize(const QImage &image, const CancelToken &cancel) const;

private:
    ReaderHelper m_helper;
};
