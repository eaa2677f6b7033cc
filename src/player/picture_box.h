// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A picture box that takes a picture as the bytes of an image file (JPEG or PNG) and shows
// it scaled into its area, keeping its proportions. Bytes that are empty or no picture
// leave the box empty.

#include <string_view>

#include <QImage>
#include <QWidget>

#include "text/text_types.h"

namespace zevo {

// The picture an image file's bytes (JPEG or PNG) hold; null when they hold none.
QImage ImageOfFileBytes(std::string_view fileBytes);

class PictureBox : public QWidget {
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent = nullptr);

    void SetPicture(const Bytes& fileBytes);
    bool IsEmpty() const { return m_picture.isNull(); }
    // The decoded picture at its own size; null when the box is empty.
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_picture;
    QImage m_shown; // m_picture scaled to the box, made when first painted at this size
};

} // namespace zevo
