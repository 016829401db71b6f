/*
 * Runs a small tool dialog that records frames from a supplied callback into a video file. The
 * start button asks for a file name and opens the writer; from then on each tick of the capture
 * timer converts one frame and appends it. Recording ends by the button, by a failed frame, by
 * closing the dialog or when a one-second countdown runs out, and each of these goes through
 * stopRecording so that the writer is closed.
 */
#include "views/ui/video_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

#include "charts/translated_error.h"

namespace kestrane {

VideoWindow::VideoWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Record video"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    setModal(false);
    auto *row = new QHBoxLayout(this);
    abcToolbarButton1 = new QToolButton(this);
    abcToolbarButton1->setText(tr("Start/Stop recording"));
    abcToolbarButton2 = new QToolButton(this);
    abcToolbarButton2->setText(tr("Start/Stop rotation"));
    row->addWidget(abcToolbarButton1);
    row->addWidget(abcToolbarButton2);
    connect(abcToolbarButton1, &QToolButton::clicked, this, &VideoWindow::ButtonStartStop);
    connect(abcToolbarButton2, &QToolButton::clicked, this, [this] {
        if (!rotationTimer)
            return;
        if (rotationTimer->isActive())
            rotationTimer->stop();
        else
            rotationTimer->start();
    });

    captureTimer = new QTimer(this);
    captureTimer->setInterval(kVideoFrameMs);
    connect(captureTimer, &QTimer::timeout, this, &VideoWindow::GrabFrame);
    // Runs from construction on; ticks outside a recording return early in GrabFrame.
    captureTimer->start();
    show_timer = new QTimer(this);
    show_timer->setInterval(1000);
    connect(show_timer, &QTimer::timeout, this, &VideoWindow::showTime);

    chooseFile = [this] {
        // The user's folder rather than the program's, which is read-only once installed; the
        // dialog asks before an earlier recording is overwritten.
        return QFileDialog::getSaveFileName(this, tr("Record video"),
                                            QDir::home().filePath(QStringLiteral("Movie.avi")),
                                            tr("AVI video") + QStringLiteral(" (*.avi)"));
    };
    showError = [this](const QString &text) { QMessageBox::critical(this, windowTitle(), text); };
}

VideoWindow::~VideoWindow() = default;

void VideoWindow::startRecording()
{
    const QString name = chooseFile ? chooseFile() : QString();
    if (name.isEmpty())
        return;
    const Expected<void> opened = m_writer.Open(name.toStdString(), frameSize.width(),
                                                frameSize.height(), kVideoFrameMs, kVideoQuality);
    // Returning here leaves the countdown timer stopped and resultValue unchanged, so the user can
    // try again.
    if (!opened) {
        if (showError)
            showError(TranslatedError(opened.error()));
        return;
    }
    m_file = name;
    countdown = 120;
    show_timer->start();
}

void VideoWindow::stopRecording()
{
    show_timer->stop();
    const Expected<void> closedFile = m_writer.Close();
    if (!closedFile && showError)
        showError(TranslatedError(closedFile.error()));
}

void VideoWindow::ButtonStartStop()
{
    if (recording()) {
        stopRecording();
        // Set before close(), because closeEvent turns a value still at -1 into 0.
        resultValue = 1;
        close();
    } else {
        startRecording();
    }
}

void VideoWindow::GrabFrame()
{
    if (!recording() || !grabFrame)
        return;
    QImage frame = grabFrame();
    if (frame.isNull())
        return;
    // The writer is handed 32-bit pixels, so the cast below needs this format whatever the source
    // returned.
    frame = frame.convertToFormat(QImage::Format_ARGB32);
    // The size was fixed when the writer was opened. A frame short in either direction is
    // stretched to it without keeping its proportions.
    if (frame.width() < m_writer.width() || frame.height() < m_writer.height())
        frame = frame.scaled(m_writer.width(), m_writer.height());
    const Expected<void> added = m_writer.AddFrame(
        reinterpret_cast<const std::uint32_t *>(frame.constBits()), int(frame.bytesPerLine()));
    if (!added) {
        // Stopped before the message, since a modal box keeps timers running and further ticks
        // would grab more frames.
        stopRecording();
        if (showError)
            showError(TranslatedError(added.error()));
    }
}

void VideoWindow::showTime()
{
    // Tested before the decrement: from 120, the 120th tick leaves 0 and the 121st stops the
    // recording.
    if (countdown <= 0 && recording())
        ButtonStartStop();
    --countdown;
}

void VideoWindow::paintEvent(QPaintEvent *event)
{
    // Any repaint of the dialog restarts the count.
    countdown = 120;
    QDialog::paintEvent(event);
}

void VideoWindow::closeEvent(QCloseEvent *event)
{
    if (recording())
        stopRecording();
    if (resultValue == -1)
        resultValue = 0;
    captureTimer->stop();
    QDialog::closeEvent(event);
    Q_EMIT closed();
}

} // namespace kestrane
