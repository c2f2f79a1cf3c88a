#pragma once
// The small picture of the position correction: a grey paper with "あ" where
// it prints without correction, and the same paper shifted by the offsets.
// The gap above the paper frame stands for 30 mm.
#include <QFont>
#include <QWidget>

class CPaperOffsetPreview : public QWidget {
  public:
    explicit CPaperOffsetPreview(QWidget *parent = nullptr);

    void SetOffsets(int x, int y); // 0.1 mm
    void SetCharFont(const QFont &font) { m_font = font; }

    // The paper frame inside the widget (the preview area is the whole widget).
    QRect PaperRect() const;
    // Where the shifted paper is drawn.
    QRect ShiftedPaperRect() const;

    QSize sizeHint() const override { return {150, 150}; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    int m_nX = 0;
    int m_nY = 0;
    QFont m_font;
};
