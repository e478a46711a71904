// Our pictures and matrices as the toolkit's, for the window and the
// backend (no copy: a toolkit image over the same pixels).
#pragma once

#include <QImage>
#include <QTransform>

#include "platform/geometry.h"
#include "platform/surface/image.h"

namespace saltlab {

QTransform toQt(const Matrix& m);
// To paint into, or (const) to read.
QImage qtImage(Image& img);
QImage qtImage(const Image& img);

}  // namespace saltlab
