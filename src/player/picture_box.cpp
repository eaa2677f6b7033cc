// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/picture_box.h"

#include <cstring>

#include <QPainter>

#include "player/picture_decoder.h"

namespace zevo {
namespace {

// Copied one row at a time through scanLine, so the copy does not depend on how the QImage lays
// out its rows; the decoder's rows are packed at width × 4 bytes.
QImage ImageOfPicture(const DecodedPicture& picture)
{
    if (picture.IsEmpty())
        return {};
    QImage image(picture.width, picture.height, QImage::Format_RGBA8888);
    // Null when the QImage could not allocate its pixels, for example for a very large picture.
    if (image.isNull())
        return {};
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.scanLine(y), &picture.rgba[static_cast<std::size_t>(y) * rowBytes],
                    rowBytes);
    return image;
}

} // namespace

QImage ImageOfFileBytes(std::string_view fileBytes)
{
    return ImageOfPicture(DecodePicture(fileBytes));
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
}

void PictureBox::SetPicture(const Bytes& fileBytes)
{
    m_picture = ImageOfFileBytes(fileBytes);
    // Dropping the scaled copy makes the next paint scale the new picture.
    m_shown = QImage();
    update();
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    // A new size needs a new scaled copy; paintEvent makes it at the next paint.
    m_shown = QImage();
    QWidget::resizeEvent(event);
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    if (m_shown.isNull())
        m_shown = m_picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(this);
    // Centred in the box: a 200 × 100 picture in a 100 × 100 box scales to 100 × 50 and is drawn
    // at (0, 25).
    painter.drawImage((width() - m_shown.width()) / 2, (height() - m_shown.height()) / 2, m_shown);
}

} // namespace zevo
