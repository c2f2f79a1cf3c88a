#pragma once
// The canvas: shows the form image at one of seven zoom steps or fitted to
// the window, with the paper's border, the printable area and the field
// layer on top. It owns only display state and asks the form view for every
// datum through messages.
#include "platform/message_target.h"
#include "platform/imaging/rastio.h"
#include "platform/win_types.h"
#include "view/canvas/canvas_modes.h"
#include "view/canvas/field_tracker.h"
#include "platform/window_layer/context_menu.h"
#include "view/canvas/zoom_image.h"

#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QPointer>
#include <QWidget>

#include <vector>

class QPainter;
struct CField;
class IFieldEditor;
struct FieldAttrRec;

class CPictView : public QWidget, public platform::MessageTarget {
public:
    // view answers the data questions; frame gets the scroll-bar messages
    // (the parent widget's MessageTarget when null).
    explicit CPictView(QWidget *parent = nullptr, platform::MessageTarget *view = nullptr,
                       platform::MessageTarget *frame = nullptr);
    ~CPictView() override;

    void SetViewTarget(platform::MessageTarget *view) { m_hWndView = view; }
    void SetFrameTarget(platform::MessageTarget *frame) { m_pFrame = frame; }
    platform::MessageTarget *ViewTarget() const { return m_hWndView; }

    // Screen pixels per inch used for the screen ratio; 0 reads logicalDpiY().
    void SetScreenDpiForTest(int dpi) { m_nScreenDpiOverride = dpi; }

    int OpenImage(const std::string &path, int reset);
    void CloseImage();
    void Redraw(BOOL erase);
    void ZoomInAt(int x, int y);
    void ZoomOutAt(int x, int y);
    void SetZoomLevel(int level);
    void FitToWindow();
    void RebuildZoomImage();
    void ScrollBy(int dx, int dy);
    QPoint GetScrollOrigin() const { return m_ptOrigin; }
    void EnsureSelectionVisible();
    int GetZoomPercent() const;
    void GetVisibleImageRect(RECT *out) const;
    void SetSelection(const std::vector<DWORD> &fieldNumbers);
    void ClearSelection();
    // Every change of canvas mode: a drag in progress ends, a kept band or
    // skew line and the split dividers are dropped, and the editor closes
    // (committing) or reopens on the first selected field as the mode asks.
    void SetMode(int canvasMode);
    int GetMode() const { return m_nMode; }

    // Display scale: 1 / divisor in step zoom, the fit scale in fit mode.
    double Scale() const;
    int ZoomLevel() const { return m_nZoomLevel; }
    int ZoomDivisor() const { return m_nZoomDivisor; }
    BOOL IsFitScale() const { return m_bFitScale; }
    // Selection rectangles in image pixels, selection order.
    const std::vector<RECT> &SelectionRects() const { return m_arrSelRects; }
    // Canvas pixel of an image point and back, at the current scale.
    QPoint ImageToCanvas(int x, int y) const;
    QPoint CanvasToImage(int cx, int cy) const;
    // The frame sets an origin to 0 when it hides that direction's bar.
    void ResetOrigin(bool x, bool y);
    ZoomImageCache &ZoomImages() { return m_zoom; }

    // ---- in-place field editor (pict_view_editor.cpp)
    // UM_FIELDEDITOR: codes FE_COMMIT .. FE_REOPEN, field or -1.
    LRESULT OnEditField(int code, int field);
    void ApplyEditFont(const FieldAttrRec *rec);
    // The open editor's selection in bytes of the stored text; 0, 0 without one.
    void GetEditSel(int &start, int &length) const;
    IFieldEditor *Editor() const;
    int EditField() const { return m_nEditField; }
    // ---- field layer and font sizes (pict_view_fields.cpp)
    // The size for a new field of rc (image pixels); face null: the default face.
    void InitialFontSize(const RECT &rc, int &size, const char *face, int weight, bool italic) const;
    // The largest size from 6 to 72 at which the field's text fits in rc
    // (text null: its value in record, -1 the current one); false when the
    // value needs more digits or lines than the field has and adjust is off.
    bool AutoFitFontSize(FieldAttrRec &attr, const RECT &rc, int &size, bool adjust, const std::string *text,
                         int record) const;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    static constexpr int kZoomLevels = 7;
    // Canvas pixels of one scroll-bar arrow step and one wheel line.
    static constexpr int kScrollLineStep = 10;
    static constexpr int kZoomDivisors[kZoomLevels] = {16, 12, 8, 6, 4, 2, 1};

    BOOL m_bImageShown = 0;
    double m_dScreenRatio = 1.0;
    int m_nEditSelStart = 0;
    int m_nEditSelLength = -1;
    BOOL m_bBandShown = 0;
    RECT m_rcBand{};
    SIZE m_sizeExtent{};

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    // The field layer, drawn after the paper and before a kept band.
    virtual void DrawFieldLayer(QPainter &painter, const QRect &dirty);

public:
    // ---- input: mouse, keys, trackers, band, skew line, dividers, context
    //      menus and cursors (pict_view_input.cpp)
    CField *FieldAtPoint(POINT image, int *number) const;
    void SetDividerMode(BOOL on, int subMode);
    // The cells the dividers cut the first selected field into, row by row.
    int GetDividerCells(std::vector<RECT> *cells, int *columns, int *rows) const;
    // Context menu 173 (field editing) or 174 (data entry) as data.
    static platform::ContextMenuRequest BuildContextMenu(int menuId);
    // Shows a context menu (by default the one of the canvas mode) and sends
    // the chosen command along the main window's path.
    void ShowContextMenu(QPoint global, int menuId = 0);
    // Any drag in progress ends without changing anything.
    void CancelDrag();
    bool IsDragging() const { return m_nDrag != DRAG_NONE; }
    const CFieldTracker &Tracker() const { return m_tracker; }
    LRESULT OnSnapTrackRect(WPARAM moving, LPARAM rect);
    LRESULT OnGetTrackRoom(LPARAM rect);
    void PaintInputLayer(QPainter &painter, const QRect &dirty);

    enum { DRAG_NONE, DRAG_PAN, DRAG_TRACKER, DRAG_BAND, DRAG_SKEW, DRAG_DIVIDER };
    int m_nDrag = DRAG_NONE;
    BOOL m_bDragging = 0;
    QPoint m_ptPanLast;
    QPoint m_ptDragStart; // relative to the image's top-left corner
    QPoint m_ptDragEnd;
    std::vector<int> m_arrVDividers;
    std::vector<int> m_arrHDividers;
    int m_nDividerMode = 0;
    BOOL m_bDragHDivider = 0;
    int m_nDragDividerPos = 0;
    int m_nSavedMode = CANVAS_FIELD_EDIT;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    // Tool clicks and Ctrl+wheel on the open editor are the canvas's.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint ImageCorner() const;
    void PressAt(QMouseEvent *event);
    // A click with the zoom or scroll tool at p (canvas pixels); false when
    // no tool takes it.
    bool ToolPress(Qt::MouseButton button, QPoint p);
    // The wheel: Ctrl zooms about p, Shift scrolls sideways, else down/up.
    void WheelAt(QPoint p, QPoint angle, Qt::KeyboardModifiers mods);
    // In text input the open editor, not the canvas, takes the keys.
    void FocusEditorIfInput();
    QPoint ClampToShown(QPoint relative) const;
    void FieldEditPress(QPoint p, QPoint image, Qt::KeyboardModifiers mods);
    void AfterTrackerClick(Qt::KeyboardModifiers mods);
    // Writes the finished drag of the tracker (its handle) into the fields.
    void ApplyTrackerChange(int handle);
    void BandAutoScrollStep();
    void DividerClick(QPoint image);
    void UpdateCursor(QPoint p);
    void EndDrag();

    CFieldTracker m_tracker;
    int m_nTrackIndex = -1;   // the selected field the tracker drags
    int m_nPressField = -1;   // the field under the press
    QTimer m_bandTimer;       // scrolls while the band's end is outside
    QPoint m_ptMouse;         // the last mouse position, canvas pixels
    QRect m_rcBandShownLast;  // where the live band was last painted

protected:
    platform::MessageTarget *FrameTarget() const;
    const CPictInfo *Pict() const;     // the view's display descriptor, or null
    QSize ShownSize() const;           // the picture's size at the current scale
    QPoint PositiveCorrection() const; // ox, oy: where the image starts
    QPoint SignedCorrection(double scale) const;
    QSize PaperSize() const;           // the paper at the current scale
    void Step(int level, int x, int y, bool in);
    void ClampOrigin();
    void PaintImage(QPainter &p, const QRect &dirty);
    void PaintPaper(QPainter &p);
    void PaintBand(QPainter &p);

    int m_nZoomDivisor = 1;
    int m_nZoomLevel = 6;
    QPoint m_ptOrigin{0, 0};
    int m_nMode = CANVAS_FIELD_EDIT;
    BOOL m_bFitScale = 0;
    double m_dFitScale = 1.0;
    platform::MessageTarget *m_hWndView = nullptr;
    platform::MessageTarget *m_pFrame = nullptr;
    BOOL m_bHasFocus = 0;
    std::vector<RECT> m_arrSelRects;
    int m_nEditField = -1;
    int m_nScreenDpiOverride = 0;
    ZoomImageCache m_zoom;
    const QImage *m_pShown = nullptr; // the picture for the current scale
    QImage m_paintBuffer;             // the shown part of a black-and-white picture

    // ---- in-place field editor (pict_view_editor.cpp)
    // Closes the open editor, committing unless told not to; false (editor
    // kept, user told) when its text cannot be stored.
    bool CloseEditor(bool commit);
    void OpenEditor(int code, int field);
    // A change of scale moves every field: the editor is closed with commit
    // and opened again on its field, read-only as before and with its caret
    // or selection kept. False when the text could not be stored (the
    // editor stays and the scale must not change).
    struct EditorSpot {
        int field = -1;
        bool readOnly = false;
    };
    bool CloseEditorForRescale(EditorSpot &spot);
    void ReopenEditorAfterRescale(const EditorSpot &spot);
    void WatchEditor(QWidget *editor);
    QFont EditorFont(const FieldAttrRec &rec) const;
    int ScreenDpi() const;
    QPointer<QWidget> m_pEditor; // CFieldRichEdit or CVerticalFieldEdit
};
