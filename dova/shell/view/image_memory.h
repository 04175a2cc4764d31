#pragma once

#include <QImage>
#include <QSize>

// A zeroed picture (black in RGB32) whose memory costs nothing until it is
// written, then comes in large pages where the system offers them: the view
// keeps pictures of several megabytes, and on a start their first writes,
// page by small page, cost more than the drawing. A null image when the
// memory cannot be had.
QImage ZeroedImage(QSize size, QImage::Format format);
