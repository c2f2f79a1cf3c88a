/*
 * Draws the paper frame in grey at its uncorrected place and again in the text colour, moved by
 * the offsets last given to SetOffsets. The public rectangle methods also feed the painting, so
 * what they report is what gets drawn. The widget is fixed at its 150 by 150 size hint, which
 * leaves a 70 by 70 paper inside the margins.
 */
#include "view/print_dialogs/paper_offset_preview.h"

#include "widgets/controls/control_owner.h"

#include <QPainter>

namespace {
constexpr int kMargin = 40; // pixels standing for 30 mm
constexpr int kPreviewAreaId = 1184;
} // namespace

CPaperOffsetPreview::CPaperOffsetPreview(QWidget *parent) : QWidget(parent) {
    controls::SetControlId(this, kPreviewAreaId);
    setFixedSize(sizeHint());
}

void CPaperOffsetPreview::SetOffsets(int x, int y) {
    m_nX = x;
    m_nY = y;
    update();
}

QRect CPaperOffsetPreview::PaperRect() const {
    return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

QRect CPaperOffsetPreview::ShiftedPaperRect() const {
    const QRect paper = PaperRect();
    // The gap stands for 30 mm = 300 tenths; in integers, so that 30.0 mm
    // reaches the edge exactly instead of a rounding error short of it.
    const int gap = paper.top() - rect().top();
    // Multiplying first keeps the fraction: 100 tenths give 40 * 100 / 300 = 13 pixels, where 100
    // / 300 alone would be 0. The division truncates toward zero, so -100 gives -13.
    return paper.translated(gap * m_nX / 300, gap * m_nY / 300);
}

void CPaperOffsetPreview::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setFont(m_font);
    const QString sample = QStringLiteral("あ");
    const QColor grey(0x7F, 0x7F, 0x7F);

    const QRect paper = PaperRect();
    painter.setPen(QPen(grey, 1));
    painter.drawRect(paper.adjusted(0, 0, -1, -1));
    painter.drawText(paper, Qt::AlignCenter, sample);

    painter.setClipRect(rect());
    const QRect shifted = ShiftedPaperRect();
    painter.setPen(QPen(palette().color(QPalette::Text), 1));
    painter.drawRect(shifted.adjusted(0, 0, -1, -1));
    painter.drawText(shifted, Qt::AlignCenter, sample);
}
