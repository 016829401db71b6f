#pragma once
// "Record video" (`VideoWindow`): a small tool window beside the 3D viewer that records the
// viewer's chart into an AVI file while the scene may rotate. Frames come from the chart itself
// (the screen cannot be read under Wayland or offscreen) every 67 ms; a recording stops by its
// button, by closing the window, or after 120 seconds without the window being repainted.

#include <QDialog>
#include <QImage>
#include <QSize>

#include <functional>

#include "views/avi_writer.h"

class QTimer;
class QToolButton;

namespace kestrane {

class VideoWindow : public QDialog
{
    Q_OBJECT

public:
    explicit VideoWindow(QWidget *parent = nullptr);
    ~VideoWindow() override;

    // -1 while open, 0 closed without a finished recording, 1 after a finished recording.
    int resultValue = -1;
    int countdown = 120;

    // The frame size (rounded down to even numbers by the writer), the frame source, the viewer's
    // rotation timer, the file choice (a save dialog unless replaced; empty: no recording) and
    // the error report (a message box unless replaced).
    QSize frameSize;
    std::function<QImage()> grabFrame;
    QTimer *rotationTimer = nullptr;
    std::function<QString()> chooseFile;
    std::function<void(const QString &)> showError;

    QToolButton *abcToolbarButton1 = nullptr; // "Start/Stop recording"
    QToolButton *abcToolbarButton2 = nullptr; // "Start/Stop rotation"
    QTimer *captureTimer = nullptr; // 67 ms
    QTimer *show_timer = nullptr; // 1 s, the countdown

    bool recording() const { return m_writer.isOpen(); }
    int frames() const { return m_writer.frames(); }
    QString fileName() const { return m_file; }

    void ButtonStartStop();
    void GrabFrame();
    void showTime();

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void startRecording();
    void stopRecording();
    AviWriter m_writer;
    QString m_file;
};

} // namespace kestrane
